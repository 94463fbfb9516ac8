// The host's description of one property of a class: its MetaPropertyInfo and its attributes.
//
// A class builder keeps one static CMetaProperty per property and hands it to its CMetaClass; the
// archetype's properties and every object's copies point at it.
#pragma once

#include <framework/AttributeType.h>
#include <framework/BaseTypes.h>
#include <framework/MetaPropertyInfo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::framework {

class CMetaProperty {
public:
    CMetaProperty() = default;
    CMetaProperty(const CMetaProperty&) = delete;
    CMetaProperty& operator=(const CMetaProperty&) = delete;

    void SetMetaInfo(const MetaPropertyInfo& info) { m_info = info; }
    const MetaPropertyInfo& GetMetaInfo() const { return m_info; }
    PropId GetPropertyId() const { return m_info.id; }
    const std::string& GetName() const { return m_info.name; }
    bool IsCollection() const { return m_info.maxOccurs != 1; }

    // The attribute must outlive the property (a static of the builder).
    void AddAttribute(const AttributeType& attribute) { m_attributes.push_back(&attribute); }
    const std::vector<const AttributeType*>& GetAttributes() const { return m_attributes; }
    const AttributeType* FindAttribute(std::uint32_t typeId) const;
    template <typename A>
    const A* FindAttribute() const {
        return dynamic_cast<const A*>(FindAttribute(A::TYPE_ID));
    }

private:
    MetaPropertyInfo m_info;
    std::vector<const AttributeType*> m_attributes;
};

}  // namespace zel::framework
