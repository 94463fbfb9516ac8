// The description of a scriptable class that a metaclass builder fills and hands to CMetaClass.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/MetaEnumerationInfo.h>
#include <framework/MetaInfo.h>

#include <map>
#include <string>

namespace zel::framework {

struct MetaClassInfo : public MetaInfo {
    ClassId id = 0;
    std::string name;
    std::string description;
    bool isInternal = false;
    bool isReadOnly = false;
    bool noSave = false;
    // The class's enumerations under their names ("EnumArpMode").
    std::map<std::string, MetaEnumerationInfo> enumerations;
};

}  // namespace zel::framework
