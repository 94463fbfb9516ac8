// l2l3::CGenerator ("Generator"): a port's traffic generator, the port's child, with its
// CGeneratorConfig child. It keeps its state and settings; sending the frames is its traffic port's
// (ITrafficPort), when the port has one; without one the generator keeps its state only.
//
// Starting traffic (the start commands) first calls every generator-start handler, synchronously, with
// the objects traffic is started on (ports or stream blocks), then starts the generators. The set is
// ordered by object handle, so handlers see the objects in a fixed order; a handler's exception passes
// on with no generator started. A generator runs while its traffic port has frames to send: the port
// ends it (OnTrafficEnded) when a burst or duration has been sent; Stop ends it at once.
#pragma once

#include <framework/CScriptable.h>
#include <framework/Delegate.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace zel::l2l3 {

class CGeneratorConfig;
class CStreamBlock;
class ITrafficPort;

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
    using BlockList = std::vector<CStreamBlock*>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint8_t GetState() const { return GetU8(PROP_STATE); }
    bool IsRunning() const { return GetState() == STATE_RUNNING; }
    CGeneratorConfig* GetGeneratorConfig() const;
    // Stops the traffic port too.
    void Stop();
    // The traffic port has sent what the configuration asks.
    void OnTrafficEnded() { Set(PROP_STATE, STATE_STOPPED); }
    // The generator does not own its traffic port: the port goes with whoever installed it. Once one was
    // installed, the generator sends only through one: without it, starting fails.
    void SetTrafficPort(const std::shared_ptr<ITrafficPort>& trafficPort);
    std::shared_ptr<ITrafficPort> GetTrafficPort() const { return m_trafficPort.lock(); }
    // The port's stream blocks that are active, in child order.
    BlockList GetActiveStreamBlocks() const;

    // Registering an equal handler again keeps one.
    static void RegisterOnStartGenerator(const StartDelegate& handler);
    static void UnregisterOnStartGenerator(const StartDelegate& handler);
    // The handlers are called with objects, then each generator starts once: with the listed blocks of
    // its port or, when none are listed, with the port's active blocks. A generator whose traffic port
    // has nothing to send stays stopped. When a traffic port refuses to start, the generators started
    // are stopped again and the error passes on.
    static void StartTraffic(const std::vector<CGenerator*>& generators, const ObjectSet& objects,
                             const BlockList& listed = {});
    // The generator of a port; null for none.
    static CGenerator* OfPort(const framework::CScriptable& port);

protected:
    CGenerator() = default;

private:
    static framework::CScriptable* Create();
    static StartDelegate& StartHandlers();
    BlockList BlocksToSend(const BlockList& listed) const;
    void Run(const BlockList& listed);

    std::weak_ptr<ITrafficPort> m_trafficPort;
    bool m_trafficPortInstalled = false;
};

}  // namespace zel::l2l3
