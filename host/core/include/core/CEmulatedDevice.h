// core::CEmulatedDevice ("EmulatedDevice"): an emulated host or router behind a port, owning a stack of
// network interfaces.
#pragma once

#include <framework/CScriptable.h>

namespace zel::core {

class CEmulatedDevice : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01004000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CEmulatedDevice() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
