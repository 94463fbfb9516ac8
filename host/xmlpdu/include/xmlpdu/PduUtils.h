// common::PduUtils: lookups in parsed frame text.
#pragma once

#include <l2l3/ConfigPdu.h>

#include <string>
#include <vector>

namespace zel::common {

class PduUtils {
public:
    // The first header of that element type ("EthernetII", "IPv4", "Vlan"), headers before the headers
    // they contain; null for none.
    static l2l3::ConfigPdu* FindConfigElementType(std::vector<l2l3::ConfigPdu*>& pdus, const std::string& type);
};

}  // namespace zel::common
