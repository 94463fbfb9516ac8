// CPingStartCommand ("PingStartCommand"): pings from each emulated device of its DeviceList, through one
// ping helper per device entered in the ping helper manager. With WaitForPingToFinish it returns when
// every ping has ended and its helper is deleted; without, at once, each helper then deleting itself.
// The outcome shows in each port's PingReport, not in the command.
#pragma once

#include "CPingHelperList.h"
#include "model/ClassIds.h"

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <framework/CCommand.h>

#include <cstdint>
#include <string>

namespace zel::arp {

// A command whose inputs and outputs live in the framework's property store: each accessor reads
// or writes a property by its id, and the helper list is the only data member declared here.
class CPingStartCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::PingStartCommand;
    // Property ids are offsets from the class id and must stay distinct within the class. The
    // class description uses the same constants, so a property added here also needs an entry
    // there.
    static constexpr framework::PropId PROP_DEVICE_LIST = CLASS_ID + 0x01;
    static constexpr framework::PropId PROP_WAIT_FOR_PING_TO_FINISH = CLASS_ID + 0x02;
    static constexpr framework::PropId PROP_PING_IPV4_SRC_ADDR = CLASS_ID + 0x03;
    static constexpr framework::PropId PROP_PING_IPV4_DST_ADDR = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_PING_IPV6_SRC_ADDR = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_PING_IPV6_DST_ADDR = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_TIME_INTERVAL = CLASS_ID + 0x07;
    static constexpr framework::PropId PROP_FRAME_COUNT = CLASS_ID + 0x08;
    static constexpr framework::PropId PROP_PING_STATUS = CLASS_ID + 0x09;
    static constexpr framework::PropId PROP_PING_RESULT = CLASS_ID + 0x0A;
    static constexpr framework::PropId PROP_PROCESS_ID = CLASS_ID + 0x0B;

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    // The static form serves callers without an instance, the virtual one below callers that hold
    // only a base pointer; both yield the same description.
    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    // Returns the stored collection by reference, so a caller edits the property in place; there
    // is no separate setter.
    Collection<std::uint32_t>& GetDeviceList() { return GetCollection<std::uint32_t>(PROP_DEVICE_LIST); }
    const Collection<std::uint32_t>& GetDeviceList() const { return GetConstDeviceList(); }
    // Lets a caller with a non-const command ask for read-only access; the const overload above
    // forwards to it.
    const Collection<std::uint32_t>& GetConstDeviceList() const {
        return GetCollection<std::uint32_t>(PROP_DEVICE_LIST);
    }
    // DoRun reads this once and uses the value both for how helpers are created and for whether it
    // waits, so the two cannot disagree within a run.
    bool GetWaitForPingToFinish() const { return GetBool(PROP_WAIT_FOR_PING_TO_FINISH); }
    void SetWaitForPingToFinish(bool wait) { Set(PROP_WAIT_FOR_PING_TO_FINISH, wait); }
    common::CIpAddress GetPingIpv4SrcAddr() const { return GetValue<common::CIpAddress>(PROP_PING_IPV4_SRC_ADDR); }
    void SetPingIpv4SrcAddr(const common::CIpAddress& address) { Set(PROP_PING_IPV4_SRC_ADDR, address); }
    // A zero address makes the ping go to the gateway of the IPv4 interface instead.
    common::CIpAddress GetPingIpv4DstAddr() const { return GetValue<common::CIpAddress>(PROP_PING_IPV4_DST_ADDR); }
    void SetPingIpv4DstAddr(const common::CIpAddress& address) { Set(PROP_PING_IPV4_DST_ADDR, address); }
    common::CIpv6Address GetPingIpv6SrcAddr() const {
        return GetValue<common::CIpv6Address>(PROP_PING_IPV6_SRC_ADDR);
    }
    void SetPingIpv6SrcAddr(const common::CIpv6Address& address) { Set(PROP_PING_IPV6_SRC_ADDR, address); }
    // Used for IPv6 interfaces only, with the same fallback to the interface's gateway.
    common::CIpv6Address GetPingIpv6DstAddr() const {
        return GetValue<common::CIpv6Address>(PROP_PING_IPV6_DST_ADDR);
    }
    void SetPingIpv6DstAddr(const common::CIpv6Address& address) { Set(PROP_PING_IPV6_DST_ADDR, address); }
    // In seconds; it ends up as the -i option of the ping command line.
    std::uint32_t GetTimeInterval() const { return GetU32(PROP_TIME_INTERVAL); }
    void SetTimeInterval(std::uint32_t seconds) { Set(PROP_TIME_INTERVAL, seconds); }
    // The number of echo requests per ping, passed as the -c option.
    std::uint32_t GetFrameCount() const { return GetU32(PROP_FRAME_COUNT); }
    void SetFrameCount(std::uint32_t count) { Set(PROP_FRAME_COUNT, count); }
    bool GetPingStatus() const { return GetBool(PROP_PING_STATUS); }
    void SetPingStatus(bool status) { Set(PROP_PING_STATUS, status); }
    std::string GetPingResult() const { return GetString(PROP_PING_RESULT); }
    void SetPingResult(std::string result) { Set(PROP_PING_RESULT, result); }
    std::uint32_t GetProcessId() const { return GetU32(PROP_PROCESS_ID); }
    void SetProcessId(std::uint32_t processId) { Set(PROP_PROCESS_ID, processId); }

protected:
    // Protected, so code outside the class hierarchy cannot construct a command directly; the
    // factory Create does it.
    CPingStartCommand() = default;
    ~CPingStartCommand() override = default;

    void DoRun() override;

private:
    // The factory named in the class description; returns null when memory runs out.
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    // Empty again when DoRun returns, whether it waited or released. The list does not delete
    // helpers in its destructor, so one of those two steps must follow every StartAll.
    CPingHelperList m_helpers;
};

}  // namespace zel::arp
