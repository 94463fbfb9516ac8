// Stand-in for the capture viewer's text type: a growable byte string that the decoder appends to.
// Models only construction, appending a C string and reading the bytes back; no formatting, searching,
// wide characters or reference counting. Bytes are kept as given (the decoder's texts are GBK).
#pragma once

#include <string>

class CString {
public:
    CString() = default;
    explicit CString(const char* text);

    // A null text appends nothing.
    CString& operator+=(const char* text);

    const char* GetString() const;
    int GetLength() const;
    bool IsEmpty() const;

private:
    std::string m_text;
};
