// The plug-in loaded into the host once per process and, for one run, a project of one port with an
// IPv4 host, an IPv6 host and a stream block, whose transport hands every request the plug-in sends to
// an answer source. A run is a list of steps: an apply, one of the plug-in's commands, the port's ARP/ND
// counters subscribed, time passing; an apply past the fourth of a run is skipped. At its end the port
// goes offline, is removed and applied away, and no request is left waiting.
#pragma once

#include "support/ProjectBuilder.h"

#include <core/CPort.h>

#include <cstdint>
#include <span>
#include <vector>

namespace zel::fuzz {

class PluginWorld {
public:
    class IAnswers {
    public:
        virtual ~IAnswers() = default;
        // request: the bytes the plug-in sent, as the RPC manager encoded them.
        virtual void Answer(core::Messenger& port, std::span<const std::uint8_t> request) = 0;
    };

    enum class Step : std::uint8_t {
        Apply,
        ArpNdStart,
        ArpNdStartNoWait,
        ArpNdStop,
        UpdateArpCache,
        VerifyResolved,
        PingStart,
        PingStop,
        VerifyConnectivity,
        SubscribeCounters,
        Pass,  // time passes: 100 ms times the step's argument
        Count
    };

    explicit PluginWorld(IAnswers& answers);
    ~PluginWorld();
    PluginWorld(const PluginWorld&) = delete;
    PluginWorld& operator=(const PluginWorld&) = delete;

    void Run(Step step, std::uint8_t argument);
    core::CPort& Port() { return *m_port; }

private:
    void RunCommand(Step step);

    // Loads the plug-in (once) and quiets and hastens the host before the builder makes the project, so
    // that the project gets the plug-in's default children, as a script's project does.
    struct PluginLoad {
        PluginLoad();
    };

    PluginLoad m_load;
    testsupport::ProjectBuilder m_builder;
    core::CPort* m_port = nullptr;
    std::vector<const framework::CScriptable*> m_devices;
    std::vector<std::uint32_t> m_subscriptions;
    int m_applies = 0;
};

}  // namespace zel::fuzz
