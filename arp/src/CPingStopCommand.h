// CPingStopCommand ("PingStopCommand"): asks the ping helper manager to stop the ping of each emulated
// device of its DeviceList and returns at once; the pings end asynchronously.
#pragma once

#include "model/ClassIds.h"

#include <framework/CCommand.h>

#include <cstdint>

namespace zel::arp {

// Holds no helpers of its own; the manager finds them by device handle, so this command can stop
// pings that another command started.
class CPingStopCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::PingStopCommand;
    // These offsets are this class's own: DeviceList is 0x02 here but 0x01 in the start command,
    // so the constants of the two classes are not interchangeable.
    static constexpr framework::PropId PROP_PROCESS_ID = CLASS_ID + 0x01;
    static constexpr framework::PropId PROP_DEVICE_LIST = CLASS_ID + 0x02;
    static constexpr framework::PropId PROP_EXIT_CODE = CLASS_ID + 0x03;

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    std::uint32_t GetProcessId() const { return GetU32(PROP_PROCESS_ID); }
    void SetProcessId(std::uint32_t processId) { Set(PROP_PROCESS_ID, processId); }
    // The reference gives direct access to the stored handles; changes to it change the property.
    Collection<std::uint32_t>& GetDeviceList() { return GetCollection<std::uint32_t>(PROP_DEVICE_LIST); }
    const Collection<std::uint32_t>& GetDeviceList() const { return GetConstDeviceList(); }
    const Collection<std::uint32_t>& GetConstDeviceList() const {
        return GetCollection<std::uint32_t>(PROP_DEVICE_LIST);
    }
    std::uint32_t GetExitCode() const { return GetU32(PROP_EXIT_CODE); }
    void SetExitCode(std::uint32_t exitCode) { Set(PROP_EXIT_CODE, exitCode); }

protected:
    CPingStopCommand() = default;
    ~CPingStopCommand() override = default;

    // Handles unknown to the registry are skipped silently, other objects that are not emulated
    // devices with an error.
    void DoRun() override;

private:
    // Gives null instead of throwing when allocation fails.
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::arp
