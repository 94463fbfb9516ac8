// One enumeration of a class: its names and 64-bit values, in table order.
//
// Models the host's enumeration description without its per-entry descriptions. Names compare without
// regard to case, as the scripting path accepts them.
#pragma once

#include <framework/EnumNameValuePair.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::framework {

class MetaEnumerationInfo {
public:
    struct Entry {
        std::string name;
        std::uint64_t value;
    };

    // Replaces the entries by those of table, up to its {nullptr, 0} end.
    void Initialize(const EnumNameValuePair* table);

    // Whether the values are bit flags that combine; kept for the host, read by nothing here.
    void SetIsFlags(bool isFlags) { m_isFlags = isFlags; }
    bool IsFlags() const { return m_isFlags; }

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    std::optional<std::uint64_t> FindValue(std::string_view name) const;
    // The name of value, or null when no entry has it.
    const char* FindName(std::uint64_t value) const;

private:
    std::vector<Entry> m_entries;
    bool m_isFlags = false;
};

}  // namespace zel::framework
