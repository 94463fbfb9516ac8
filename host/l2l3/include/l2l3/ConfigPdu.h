// l2l3::ConfigPdu: one header of a frame as frame text describes it, before it becomes a PDU object: its
// object name, its type ("ethernet:EthernetII"), its fields as texts in text order, and the headers it
// contains (an Ethernet II header's "vlans" container, the container's "Vlan" headers).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zel::l2l3 {

struct ConfigPdu {
    std::string name;
    std::string type;
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<ConfigPdu> children;

    // The type after its module name and colon ("EthernetII"); the whole type when it has no colon.
    std::string ElementType() const;
    // The field's text; empty when the header has no such field.
    std::string Field(const std::string& fieldName) const;

    friend bool operator==(const ConfigPdu&, const ConfigPdu&) = default;
};

}  // namespace zel::l2l3
