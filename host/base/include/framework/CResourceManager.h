// The host's string resources: texts registered under 64-bit ids, read back by id.
//
// Adding a text under an id that already has one replaces it. GetStringResource raises CZelRunTimeError
// for an unknown id; FindStringResource is the quiet form. Not thread-safe, like everything in the host.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zel::framework {

class CResourceManager {
public:
    static CResourceManager& Instance();

    void AddStringResource(std::uint64_t id, const std::string& text);
    bool HasStringResource(std::uint64_t id) const;
    const std::string& GetStringResource(std::uint64_t id) const;
    // The text of the id, or null when it has none.
    const std::string* FindStringResource(std::uint64_t id) const;

    // "0x09000014": how an id is written in errors and in place of a missing text.
    static std::string FormatId(std::uint64_t id);

private:
    std::unordered_map<std::uint64_t, std::string> m_texts;
};

}  // namespace zel::framework
