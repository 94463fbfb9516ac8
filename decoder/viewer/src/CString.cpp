/*
 * Holds the text in a std::string; the constructor appends through operator+=, so a null pointer
 * gives an empty text.
 */
#include "CString.h"

CString::CString(const char* text) { *this += text; }

CString& CString::operator+=(const char* text)
{
    if (text != nullptr) {
        m_text += text;
    }
    return *this;
}

const char* CString::GetString() const { return m_text.c_str(); }

int CString::GetLength() const { return static_cast<int>(m_text.size()); }

bool CString::IsEmpty() const { return m_text.empty(); }
