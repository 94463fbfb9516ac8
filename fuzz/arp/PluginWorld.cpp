#include "PluginWorld.h"

#include "model/CArpNdResults.h"

#include <core/CApplyToILCommand.h>
#include <core/CResultModule.h>
#include <core/CRpcManager.h>
#include <framework/BLLLoggerFactory.h>
#include <framework/CCommand.h>
#include <framework/CPluginLoader.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelException.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace zel::fuzz {
namespace {

// Unanswered requests and pings that never exit are waited out for this plus their own time, polled
// every 100 ms: the host's 30 s default would make most of a run polling that finds nothing new.
constexpr std::uint64_t kReplyTimeoutMs = 1000;
// A run changes no configuration, only the answers differ from apply to apply: past a few, an apply
// reaches nothing new and still sends the learning configuration again, most of what many applies cost.
constexpr int kMaxApplies = 4;

const common::CMacAddress kHostMac(std::string_view("02:10:92:00:00:01"));
const common::CMacAddress kHost6Mac(std::string_view("02:10:92:00:00:02"));

class AnswerTransport : public core::IRpcTransport {
public:
    AnswerTransport(core::Messenger& port, PluginWorld::IAnswers& answers) : m_port(port), m_answers(answers) {}

    bool Send(std::span<const std::uint8_t> request) override
    {
        m_answers.Answer(m_port, request);
        return true;
    }

private:
    core::Messenger& m_port;
    PluginWorld::IAnswers& m_answers;
};

struct CommandSpec {
    const char* className;
    bool onDevices;  // DeviceList of the hosts, else HandleList of the port
    std::vector<std::pair<const char*, const char*>> settings;
};

const CommandSpec& SpecOf(PluginWorld::Step step)
{
    using Step = PluginWorld::Step;
    static const std::map<Step, CommandSpec> specs = {
        {Step::ArpNdStart, {"ArpNdStartCommand", false, {}}},
        {Step::ArpNdStartNoWait, {"ArpNdStartCommand", false, {{"WaitForArpToFinish", "false"}}}},
        {Step::ArpNdStop, {"ArpNdStopCommand", false, {}}},
        {Step::UpdateArpCache, {"ArpNdUpdateArpCacheCommand", false, {}}},
        {Step::VerifyResolved, {"ArpNdVerifyResolvedCommand", false, {}}},
        {Step::PingStart, {"PingStartCommand", true, {{"FrameCount", "2"}, {"WaitForPingToFinish", "true"}}}},
        {Step::PingStop, {"PingStopCommand", true, {}}},
        {Step::VerifyConnectivity, {"PingVerifyConnectivityCommand", true, {{"FrameCount", "2"}}}},
    };
    return specs.at(step);
}

std::string HandleText(const std::vector<const framework::CScriptable*>& objects)
{
    std::string text;
    for (const framework::CScriptable* object : objects) {
        text += (text.empty() ? "" : " ") + std::to_string(object->GetObjectHandle());
    }
    return text;
}

}  // namespace

PluginWorld::PluginLoad::PluginLoad()
{
    static const std::int32_t status = framework::CPluginLoader::Instance().Load(FUZZ_PLUGIN_PATH);
    if (status != 0) std::abort();
    core::CRpcManager::Instance().SetReplyTimeout(kReplyTimeoutMs);
    // Millions of runs: the plug-in's log lines would only slow them down.
    framework::BLLLoggerFactory::GetInstance()->SetSinks({});
}

PluginWorld::PluginWorld(IAnswers& answers)
{
    testsupport::ProjectBuilder::PortOptions options;
    options.withPeer = false;
    m_port = &m_builder.AddPort("//10.0.0.1/1/1", options);
    m_port->SetTransport(std::make_shared<AnswerTransport>(*m_port, answers));
    core::CEmulatedDevice& host = m_builder.AddDevice(*m_port);
    m_builder.AddIpv4Stack(host, common::CIpAddress(std::string_view("10.0.0.2")),
                           common::CIpAddress(std::string_view("10.0.0.1")), kHostMac, 100);
    core::CEmulatedDevice& host6 = m_builder.AddDevice(*m_port);
    m_builder.AddIpv6Stack(host6, common::CIpv6Address(std::string_view("2001:db8::2")),
                           common::CIpv6Address(std::string_view("2001:db8::1")), kHost6Mac);
    m_builder.AddStreamBlock(*m_port);
    m_devices = {&host, &host6};
}

PluginWorld::~PluginWorld()
{
    for (std::uint32_t subscription : m_subscriptions) core::CResultModule::Instance().Unsubscribe(subscription);
    // Offline first, as a released port goes: the plug-in then drops its counter registration of the port.
    m_port->SetOnline(false);
    m_port->MarkDelete(true, true);
    core::CApplyToILCommand::ApplyConfiguration();
    core::CRpcManager::Instance().Wait();
    framework::CTaskManager::Instance().CtmYield(static_cast<int>(core::CRpcManager::Instance().GetReplyTimeout()) + 1);
    if (core::CRpcManager::Instance().GetOutstandingCount() != 0) std::abort();
    // The port is freed within the run, so that the next run starts without it.
    framework::CSafePoint::Collect();
}

void PluginWorld::Run(Step step, std::uint8_t argument)
{
    switch (step) {
    case Step::Apply:
        if (++m_applies <= kMaxApplies) core::CApplyToILCommand::ApplyConfiguration();
        return;
    case Step::SubscribeCounters:
        m_subscriptions.push_back(core::CResultModule::Instance().Subscribe(
            {core::CPort::CLASS_ID, arp::CArpNdResults::CLASS_ID}, {m_port->GetObjectHandle()}));
        return;
    case Step::Pass:
        return framework::CTaskManager::Instance().CtmYield(100 * argument);
    default:
        return RunCommand(step);
    }
}

void PluginWorld::RunCommand(Step step)
{
    const CommandSpec& spec = SpecOf(step);
    auto* command = dynamic_cast<framework::CCommand*>(
        framework::CScriptableCreator::Create(spec.className, &m_builder.Project()));
    if (command == nullptr) std::abort();
    command->Set(spec.onDevices ? "DeviceList" : "HandleList",
                 spec.onDevices ? HandleText(m_devices) : std::to_string(m_port->GetObjectHandle()));
    for (const auto& [name, value] : spec.settings) command->Set(name, value);
    try {
        command->Execute(false);
    } catch (const framework::CZelException&) {
        // A command that fails says so by throwing, as it does to a script.
    }
    command->MarkDelete(true, true);
    framework::CSafePoint::Collect();
}

}  // namespace zel::fuzz
