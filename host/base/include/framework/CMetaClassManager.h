// The registry of every metaclass, host and plug-in, in registration order.
//
// Not thread-safe; classes register at load, on the loading thread. The registry lives to the end of
// the process and only points at the metaclasses, which their builders own.
#pragma once

#include <framework/BaseTypes.h>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel::framework {

class CMetaClass;

class CMetaClassManager {
public:
    static CMetaClassManager& Instance();

    // Registering the same class again does nothing; another class under a registered id is refused
    // with CZelRunTimeError.
    void Register(CMetaClass& metaClass);

    const CMetaClass* GetClass(ClassId id) const;
    // By class name without regard to case; a package prefix ("framework.Project") is ignored.
    const CMetaClass* GetClass(std::string_view name) const;
    const std::vector<const CMetaClass*>& GetClasses() const { return m_classes; }

private:
    CMetaClassManager() = default;

    std::vector<const CMetaClass*> m_classes;
    std::unordered_map<ClassId, const CMetaClass*> m_byId;
};

}  // namespace zel::framework
