/*
 * Fills a fixed table of module names once, in the constructor, and answers lookups with pointers
 * into it, never copies.
 */
#include <xmlpdu/PduLib.h>

namespace zel::common {

PduLib::PduLib() {
    for (const char* module : {"ethernet", "vlans", "Vlan", "ipv4", "ipv6", "wimax"}) m_defs[module] = {module, false};
    m_defs["custom"] = {"custom", true};
}

const PduDef* PduLib::FindPduDef(const std::string& module) const {
    const auto found = m_defs.find(module);
    return found == m_defs.end() ? nullptr : &found->second;
}

}  // namespace zel::common
