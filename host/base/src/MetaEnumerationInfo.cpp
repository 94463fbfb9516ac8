/*
 * Keeps the names and values of an enumeration and looks them up both ways. Names match in any
 * case, and of several entries with one value the first gives the name.
 */
#include <framework/MetaEnumerationInfo.h>

#include "TextCompare.h"

namespace zel::framework {

void MetaEnumerationInfo::Initialize(const EnumNameValuePair* table) {
    m_entries.clear();
    // A null name ends the table; a null table leaves no entries.
    for (const EnumNameValuePair* entry = table; entry && entry->name; ++entry)
        m_entries.push_back(Entry{entry->name, entry->value});
}

std::optional<std::uint64_t> MetaEnumerationInfo::FindValue(std::string_view name) const {
    for (const Entry& entry : m_entries)
        if (EqualsNoCase(entry.name, name)) return entry.value;
    return std::nullopt;
}

const char* MetaEnumerationInfo::FindName(std::uint64_t value) const {
    for (const Entry& entry : m_entries)
        if (entry.value == value) return entry.name.c_str();
    return nullptr;
}

}  // namespace zel::framework
