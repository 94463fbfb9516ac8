// CPingVerifyConnectivityCommand ("PingVerifyConnectivityCommand", "Verify Ping Status"): pings from every
// emulated device its DeviceList reaches (devices, the devices of listed ports; the project's handle, its
// default, standing for every active port) towards each interface's gateway, waits for all, and passes
// when every ping was started and ended successfully.
#pragma once

#include "CPingHelperList.h"
#include "model/ClassIds.h"

#include <framework/CPassFailCommand.h>

#include <cstdint>

namespace zel::arp {

class CPingVerifyConnectivityCommand : public framework::CPassFailCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::PingVerifyConnectivityCommand;
    static constexpr framework::PropId PROP_DEVICE_LIST = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_TIME_INTERVAL = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_FRAME_COUNT = CLASS_ID + 0x06;

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    bool Validate(framework::CBaseValidationContext&) override { return true; }

    Collection<std::uint32_t>& GetDeviceList() { return GetCollection<std::uint32_t>(PROP_DEVICE_LIST); }
    const Collection<std::uint32_t>& GetDeviceList() const { return GetConstDeviceList(); }
    const Collection<std::uint32_t>& GetConstDeviceList() const {
        return GetCollection<std::uint32_t>(PROP_DEVICE_LIST);
    }
    std::uint32_t GetTimeInterval() const { return GetU32(PROP_TIME_INTERVAL); }
    void SetTimeInterval(std::uint32_t seconds) { Set(PROP_TIME_INTERVAL, seconds); }
    std::uint32_t GetFrameCount() const { return GetU32(PROP_FRAME_COUNT); }
    void SetFrameCount(std::uint32_t count) { Set(PROP_FRAME_COUNT, count); }

protected:
    CPingVerifyConnectivityCommand() = default;
    ~CPingVerifyConnectivityCommand() override = default;

    // Puts the active project's handle into DeviceList.
    bool OnInit() override;
    bool DoPassFailRun() override;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    // The objects to ping from, in order: each listed object followed by a listed port's devices.
    framework::ScriptableVec CollectObjects();

    CPingHelperList m_helpers;
};

}  // namespace zel::arp
