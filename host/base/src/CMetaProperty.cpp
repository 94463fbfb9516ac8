/*
 * Finds a property's attribute by type id in a linear search; the first match wins and null means
 * there is none.
 */
#include <framework/CMetaProperty.h>

namespace zel::framework {

const AttributeType* CMetaProperty::FindAttribute(std::uint32_t typeId) const {
    for (const AttributeType* attribute : m_attributes)
        if (attribute->GetTypeId() == typeId) return attribute;
    return nullptr;
}

}  // namespace zel::framework
