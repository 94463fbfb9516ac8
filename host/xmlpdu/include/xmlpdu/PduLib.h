// common::PduLib: the header modules frame text may name (the part of a PDU type before its colon), and
// which of them are custom: headers whose bytes the user gives as a pattern.
#pragma once

#include <map>
#include <string>

namespace zel::common {

struct PduDef {
    std::string module;
    bool custom = false;
};

class PduLib {
public:
    PduLib();

    // The module's definition; null for a module the library does not know.
    const PduDef* FindPduDef(const std::string& module) const;

private:
    std::map<std::string, PduDef> m_defs;
};

}  // namespace zel::common
