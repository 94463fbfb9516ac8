// l2l3::CGenerator ("Generator"): a port's traffic generator, the port's child, with its
// CGeneratorConfig child. It keeps its state and settings only: sending the frames is the chassis's.
//
// Starting traffic (the start commands) first calls every generator-start handler, synchronously, with
// the objects traffic is started on (ports or stream blocks), then sets the generators running. The set
// is ordered by object handle, so handlers see the objects in a fixed order; a handler's exception
// passes on with no generator started. Stop sets a generator back to stopped; whoever runs the traffic
// stops it when a burst or duration has been sent.
#pragma once

#include <framework/CScriptable.h>
#include <framework/Delegate.h>

#include <cstdint>
#include <set>
#include <vector>

namespace zel::l2l3 {

class CGeneratorConfig;

class CGenerator : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0400A000;
    static constexpr framework::PropId PROP_STATE = 0x0400A001;
    // A port's generator, a default child; the generator's configuration, a default child.
    static constexpr framework::RelationId RELATION_PORT_GENERATOR = 0x0400A002;
    static constexpr framework::RelationId RELATION_GENERATOR_CONFIG = 0x0400A003;

    static constexpr std::uint8_t STATE_STOPPED = 0;
    static constexpr std::uint8_t STATE_RUNNING = 1;

    struct ByHandle {
        bool operator()(const framework::CScriptable* a, const framework::CScriptable* b) const {
            return a->GetObjectHandle() < b->GetObjectHandle();
        }
    };
    using ObjectSet = std::set<framework::CScriptable*, ByHandle>;
    using StartHandler = fastdelegate::FastDelegate1<ObjectSet>;
    using StartDelegate = framework::Delegate<StartHandler>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint8_t GetState() const { return GetU8(PROP_STATE); }
    bool IsRunning() const { return GetState() == STATE_RUNNING; }
    CGeneratorConfig* GetGeneratorConfig() const;
    void Stop() { Set(PROP_STATE, STATE_STOPPED); }

    // Registering an equal handler again keeps one.
    static void RegisterOnStartGenerator(const StartDelegate& handler);
    static void UnregisterOnStartGenerator(const StartDelegate& handler);
    // The handlers are called with objects, then every generator runs.
    static void StartTraffic(const std::vector<CGenerator*>& generators, const ObjectSet& objects);
    // The generator of a port; null for none.
    static CGenerator* OfPort(const framework::CScriptable& port);

protected:
    CGenerator() = default;

private:
    static framework::CScriptable* Create();
    static StartDelegate& StartHandlers();
};

}  // namespace zel::l2l3
