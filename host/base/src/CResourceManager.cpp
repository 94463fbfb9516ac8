/*
 * Keeps texts by 64-bit id in the map of one shared instance, where adding an id again replaces
 * its text. The getter that throws and the one that returns null use the same lookup.
 */
#include <framework/CResourceManager.h>

#include <framework/CZelRunTimeError.h>

#include <cstdio>

namespace zel::framework {

CResourceManager& CResourceManager::Instance() {
    static CResourceManager instance;
    return instance;
}

void CResourceManager::AddStringResource(std::uint64_t id, const std::string& text) { m_texts[id] = text; }

bool CResourceManager::HasStringResource(std::uint64_t id) const { return m_texts.count(id) != 0; }

const std::string& CResourceManager::GetStringResource(std::uint64_t id) const {
    if (const std::string* text = FindStringResource(id)) return *text;
    throw CZelRunTimeError("no string resource " + FormatId(id));
}

const std::string* CResourceManager::FindStringResource(std::uint64_t id) const {
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? nullptr : &found->second;
}

// Pads to eight hex digits, so 42 becomes 0x0000002A. Larger ids grow to at most sixteen digits,
// which still fit the buffer.
std::string CResourceManager::FormatId(std::uint64_t id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(id));
    return text;
}

}  // namespace zel::framework
