/*
 * Answers text queries on a parsed PDU: the element part of its type, and the value of a named
 * field.
 */
#include <l2l3/ConfigPdu.h>

#include <algorithm>

namespace zel::l2l3 {

std::string ConfigPdu::ElementType() const {
    const auto colon = type.find(':');
    // "ethernet:EthernetII" gives "EthernetII"; "vlans" has no colon and is returned whole.
    return colon == std::string::npos ? type : type.substr(colon + 1);
}

// The first field of that name wins; an absent field reads the same as one with empty text.
std::string ConfigPdu::Field(const std::string& fieldName) const {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == fieldName; });
    return found == fields.end() ? std::string() : found->second;
}

}  // namespace zel::l2l3
