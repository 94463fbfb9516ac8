// The base of the attributes attached to metaclasses and meta properties: a type id and a name text.
//
// Attributes are static objects of the class builders; metaclasses and meta properties only point at
// them.
#pragma once

#include <cstdint>

namespace zel::framework {

class AttributeType {
public:
    AttributeType(std::uint32_t typeId, const char* name) : m_typeId(typeId), m_name(name) {}
    virtual ~AttributeType() = default;

    std::uint32_t GetTypeId() const { return m_typeId; }
    const char* GetName() const { return m_name; }

private:
    std::uint32_t m_typeId;
    const char* m_name;
};

}  // namespace zel::framework
