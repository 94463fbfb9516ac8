// What the two start-on-all commands share: each collects every object of its kind (emulated devices,
// or stream blocks) on the ports of its PortList (the project's handle, its default, standing for every
// active port), runs one ARP/ND start command over them to its end and takes its ArpNdState.
//
// A PortList entry that is not a port starts nothing and ends the run in FAILURE; ports that hold no
// object of the kind start nothing and end it SUCCESSFUL, each with a status that says so. The twins
// differ only in their traits (CArpNdStartOnAllCommandOf): class id, names, finder, loggers and texts.
#pragma once

#include "LogCall.h"
#include "model/ScriptableClassBuilder.h"
#include "model/ScriptableClassSpec.h"

#include <framework/BLLLogger.h>
#include <framework/CCommand.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace zel::arp {

class CArpNdStartOnAllCommand : public framework::CCommand {
public:
    static constexpr framework::PropId PORT_LIST_OFFSET = 0x05;
    static constexpr framework::PropId ARP_ND_STATE_OFFSET = 0x06;
    static constexpr framework::PropId WAIT_FOR_ARP_TO_FINISH_OFFSET = 0x07;

    // "EnumArpNdState", declared by each twin.
    enum EnumArpNdState : std::uint8_t { IDLE = 0, WAITING = 1, SUCCESSFUL = 2, FAILURE = 3, CONGESTED = 4 };

    // What sets one twin apart.
    struct Kind {
        framework::ClassId classId;
        // Empties the list and fills it with the port's objects of the kind.
        void (*findObjects)(std::uint32_t port, framework::ScriptableVec& objects);
        framework::BLLLogger* (*devLogger)();
        framework::BLLLogger* (*userLogger)();
        // The status of a run whose ports hold no object of the kind.
        const char* nothingToStart;
    };

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    bool IsSingleton() const override { return false; }
    // A bad port list is found by the run alone.
    bool Validate(framework::CBaseValidationContext&) override { return true; }
    // ArpNdState back to IDLE.
    bool DoReset() override;

    Collection<std::uint32_t>& GetPortList() { return GetCollection<std::uint32_t>(PropertyId(PORT_LIST_OFFSET)); }
    const Collection<std::uint32_t>& GetPortList() const { return GetConstPortList(); }
    const Collection<std::uint32_t>& GetConstPortList() const {
        return GetCollection<std::uint32_t>(PropertyId(PORT_LIST_OFFSET));
    }
    void SetArpNdState(std::uint8_t state) { Set(PropertyId(ARP_ND_STATE_OFFSET), state); }
    std::uint8_t GetArpNdState() const { return GetU8(PropertyId(ARP_ND_STATE_OFFSET)); }
    void SetWaitForArpToFinish(bool wait) { Set(PropertyId(WAIT_FOR_ARP_TO_FINISH_OFFSET), wait); }
    bool GetWaitForArpToFinish() const { return GetBool(PropertyId(WAIT_FOR_ARP_TO_FINISH_OFFSET)); }

protected:
    explicit CArpNdStartOnAllCommand(const Kind& kind) : m_kind(kind) {}
    ~CArpNdStartOnAllCommand() override;

    // The class description of a twin: the shared properties, enumeration and attributes under the
    // twin's id, names and factory.
    static ScriptableClassSpec ClassSpec(framework::ClassId id, const char* name, const char* displayName,
                                         framework::CMetaClass::Factory factory);

    // Puts the active project's handle into PortList.
    bool OnInit() override;
    void DoRun() override;

private:
    framework::PropId PropertyId(framework::PropId offset) const { return m_kind.classId + offset; }
    // Appends the objects of the kind on the ports, port after port; false, with the run ended, at an
    // entry that is not a port.
    bool CollectObjects(const std::vector<std::uint32_t>& ports, std::vector<std::uint32_t>& objects);
    void RunStart(const std::vector<std::uint32_t>& objects);
    // Logs the text on both loggers, sets it as the status and ArpNdState to state.
    void EndRun(std::uint8_t state, const std::string& text);

    const Kind& m_kind;
};

// One twin, from its traits: CLASS_ID, NAME, DISPLAY_NAME, DEV_LOG and USER_LOG (logger names),
// NOTHING_TO_START and FindObjects. Its metaclass is built once, from the shared description.
template <typename Traits>
class CArpNdStartOnAllCommandOf final : public CArpNdStartOnAllCommand {
public:
    static constexpr framework::ClassId CLASS_ID = Traits::CLASS_ID;
    static constexpr framework::PropId PROP_PORT_LIST = CLASS_ID + PORT_LIST_OFFSET;
    static constexpr framework::PropId PROP_ARP_ND_STATE = CLASS_ID + ARP_ND_STATE_OFFSET;
    static constexpr framework::PropId PROP_WAIT_FOR_ARP_TO_FINISH = CLASS_ID + WAIT_FOR_ARP_TO_FINISH_OFFSET;

    static const framework::CMetaClass& GetMetaClassStatic() {
        static const framework::CMetaClass& metaClass = InitStaticMetaClass();
        return metaClass;
    }
    const framework::CMetaClass& GetMetaClass() const override { return GetMetaClassStatic(); }

private:
    static constexpr Kind KIND{CLASS_ID, &Traits::FindObjects, &LogTo<Traits::DEV_LOG>::Logger,
                               &LogTo<Traits::USER_LOG>::Logger, Traits::NOTHING_TO_START};

    CArpNdStartOnAllCommandOf() : CArpNdStartOnAllCommand(KIND) {}

    static framework::CScriptable* Create() { return new (std::nothrow) CArpNdStartOnAllCommandOf; }
    static const framework::CMetaClass& InitStaticMetaClass() {
        static const ScriptableClassBuilder builder(ClassSpec(CLASS_ID, Traits::NAME, Traits::DISPLAY_NAME, &Create));
        return builder.MetaClass();
    }
};

}  // namespace zel::arp
