// The description of one relation type that a metaclass builder hands to CRelationManager.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/MetaInfo.h>

#include <cstdint>
#include <string>

namespace zel::framework {

struct MetaRelationInfo : public MetaInfo {
    static constexpr std::uint32_t KIND_PARENT_CHILD = 1;
    static constexpr std::uint32_t KIND_RESULT_CHILD = 2;
    static constexpr std::uint32_t UNBOUNDED = 0xFFFFFFFF;

    RelationId id = 0;
    std::uint32_t kind = KIND_PARENT_CHILD;
    ClassId sourceClassId = 0;
    ClassId destinationClassId = 0;
    std::uint32_t minOccurs = 0;
    std::uint32_t maxOccurs = UNBOUNDED;
    std::string name;
    // The short name of the relation type, "ParentChild" or "ResultChild".
    std::string typeName;
    std::string description;
    bool isInternal = false;
    bool saveAtSource = false;
    bool allowDuplicate = false;
};

}  // namespace zel::framework
