// core::CPort ("Port"): one test port of the chassis, a child of the project.
//
// Carries the port's online state, whose changes the plug-in follows through property-change delegates.
// Locations, PHYs and the port's messenger to the chassis come with the runtime.
#pragma once

#include <framework/CScriptable.h>

namespace zel::core {

class CPort : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01028000;
    static constexpr framework::PropId PROP_ONLINE = 0x01028004;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    bool GetOnline() const { return GetBool(PROP_ONLINE); }
    void SetOnline(bool online) { Set(PROP_ONLINE, online); }

protected:
    CPort() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
