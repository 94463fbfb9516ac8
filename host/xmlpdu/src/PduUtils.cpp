/*
 * Searches header trees depth first, a parent before its children, and returns a pointer into the
 * caller's own headers, so a change made through it changes them. Null list entries are skipped.
 */
#include <xmlpdu/PduUtils.h>

namespace zel::common {
namespace {

l2l3::ConfigPdu* FindIn(l2l3::ConfigPdu& pdu, const std::string& type) {
    if (pdu.ElementType() == type) return &pdu;
    for (l2l3::ConfigPdu& child : pdu.children)
        if (l2l3::ConfigPdu* found = FindIn(child, type)) return found;
    return nullptr;
}

}  // namespace

l2l3::ConfigPdu* PduUtils::FindConfigElementType(std::vector<l2l3::ConfigPdu*>& pdus, const std::string& type) {
    for (l2l3::ConfigPdu* pdu : pdus)
        if (l2l3::ConfigPdu* found = pdu ? FindIn(*pdu, type) : nullptr) return found;
    return nullptr;
}

}  // namespace zel::common
