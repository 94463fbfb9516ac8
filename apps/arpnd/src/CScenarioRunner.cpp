/*
 * Turns a scenario's command list into live command objects, executes them in order against the
 * project's ports and collects a report. Construction creates and configures the commands, so a
 * bad class name or setting stops the scenario before the configuration is applied. Run then
 * applies the configuration, alternates routines with commands, waits for work left in the
 * background, and only afterwards reads ports, interfaces, stream blocks and learning results.
 * Commands are remembered as handles and looked up again at each use, since a command can
 * disappear while the run goes on.
 */
#include "arpnd/CScenarioRunner.h"

#include "arpnd/CArpCacheView.h"
#include "arpnd/CCommandHandles.h"
#include "arpnd/CInterfaceDiagnosis.h"
#include "arpnd/CJobProgress.h"
#include "arpnd/CScenarioError.h"

#include <core/CApplyToILCommand.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <framework/CHandleRegistry.h>
#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CPassFailCommand.h>
#include <framework/CClock.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelException.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CTxStreamBlockResults.h>

#include <algorithm>
#include <map>
#include <utility>

namespace zel::arpnd {

namespace {

// Sets a property by name, a refusal becoming the scenario's error at place.
void SetProperty(framework::CScriptable& object, const std::string& name, const std::string& text,
                 const std::string& file, const std::string& place) {
    try {
        object.Set(name, text);
    } catch (const framework::CZelException& error) {
        throw CScenarioError(file, place, error.what());
    }
}

// Call this only once the report is known to exist. The text must start with a number: "12" gives
// 12, while empty or non-numeric text makes std::stoul throw std::invalid_argument, which is not a
// CZelException.
std::uint32_t ReadCount(const framework::CScriptable& report, const std::string& name) {
    return static_cast<std::uint32_t>(std::stoul(report.Get(name)));
}

// Asks the metaclass rather than the object, so code handling any command can test for a property
// before it calls Get.
bool HasProperty(const framework::CScriptable& object, const std::string& name) {
    return object.GetMetaClass().FindProperty(name) != nullptr;
}

// What says that a command which ended without an exception failed all the same: its result state or
// its check's verdict; empty when nothing does.
std::string FailedResult(const framework::CCommand& command) {
    // The failure word differs between properties, FAILURE for two and FAILED for the cache state,
    // so each name stays paired with its own word.
    const std::pair<const char*, const char*> failedStates[] = {
        {"ArpNdState", "FAILURE"}, {"ArpCacheState", "FAILED"}, {"L2LearningState", "FAILURE"}};
    // The first match wins and gives a text such as "ArpNdState is FAILURE". HasProperty comes
    // first in the condition because a given command class need not have these properties.
    for (const auto& [property, failed] : failedStates)
        if (HasProperty(command, property) && command.Get(property) == failed)
            return std::string(property) + " is " + failed;
    // The cast yields null for a command that is not a pass/fail check, and such a command has no
    // verdict to examine.
    const auto* check = dynamic_cast<const framework::CPassFailCommand*>(&command);
    if (check && check->GetPassFailState() == framework::CPassFailCommand::PASS_FAIL_STATE_FAILED)
        return "the check failed";
    return "";
}

// The command of that handle; null once it is gone.
framework::CCommand* FindCommand(framework::StcHandle handle) {
    return framework::ScriptableCast<framework::CCommand>(framework::CHandleRegistry::Instance().Find(handle));
}

// Goes by the start of the class name, so each command class whose name begins with L2Learning
// counts, whatever follows.
bool IsL2Learning(const framework::CCommand& command) {
    return command.GetMetaClass().GetName().starts_with("L2Learning");
}

// How often the wait for background work looks at the ports' reports.
constexpr int BACKGROUND_POLL_MS = 100;

// A port without a report gives empty text, which equals neither INPROGRESS nor FAILURE, so it
// counts as neither running nor failed.
std::string ReportStatus(const CHostProject::PortEntry& entry) {
    const framework::CScriptable* report = entry.port->GetObject("ArpNdReport");
    return report ? report->Get("ArpNdStatus") : "";
}

bool InProgress(const CHostProject::PortEntry& entry) { return ReportStatus(entry) == "INPROGRESS"; }

// A ping start that does not wait leaves its pings running; the port's PingReport shows them.
bool PingInProgress(const CHostProject::PortEntry& entry) {
    const framework::CScriptable* report = entry.port->GetObject("PingReport");
    return report && report->Get("PingStatus") == "INPROGRESS";
}

PingOutcome ReadPing(const core::CPort& port) {
    const framework::CScriptable* report = port.GetObject("PingReport");
    if (!report) return {"-"};
    return {report->Get("PingStatus"), ReadCount(*report, "AttemptedPingCount"),
            ReadCount(*report, "SuccessfulPingCount"), ReadCount(*report, "FailedPingCount")};
}

// The names of the ports whose report satisfies the predicate, comma-separated.
template <typename Predicate>
std::string PortNames(const std::vector<const CHostProject::PortEntry*>& ports, const Predicate& predicate) {
    // The separator goes in front of each name but the first: if p1 and p3 of three ports match,
    // the result is "p1, p3". No match gives empty text, which EndBackgroundWait reads as "none".
    std::string names;
    for (const CHostProject::PortEntry* entry : ports)
        if (predicate(*entry)) names += (names.empty() ? "" : ", ") + entry->name;
    return names;
}

}  // namespace

CScenarioRunner::CScenarioRunner(const Scenario& scenario, CHostProject& project)
    : m_scenario(scenario), m_project(project), m_events(scenario.events, project), m_routines(project) {
    // When a constructor throws, the destructor does not run, so the commands already prepared
    // have to be deleted here before the error goes on to the caller.
    try {
        for (const Command& spec : scenario.commands) m_commands.push_back(Prepare(scenario, spec));
        m_project.ReleaseNames();
    } catch (...) {
        DeleteCommands();
        throw;
    }
}

CScenarioRunner::~CScenarioRunner() { DeleteCommands(); }

void CScenarioRunner::DeleteCommands() noexcept {
    // A handle whose object is already gone is passed over. Clearing the list afterwards makes a
    // second call do nothing.
    for (const framework::StcHandle handle : m_commands)
        if (framework::CScriptable* command = framework::CHandleRegistry::Instance().Find(handle))
            command->MarkDelete(true, true);
    m_commands.clear();
}

framework::StcHandle CScenarioRunner::Prepare(const Scenario& scenario, const Command& spec) const {
    const std::string classPlace = spec.place + "/command";
    // Checked before creation so that an unknown name is reported at its place in the scenario: a
    // spec at "x" gives the place "x/command".
    if (!framework::CMetaClassManager::Instance().GetClass(spec.className))
        throw CScenarioError(scenario.file, classPlace, "unknown command class \"" + spec.className + "\"");
    framework::CScriptable* made = framework::CScriptableCreator::Create(spec.className);
    auto* command = framework::ScriptableCast<framework::CCommand>(made);
    // The class exists but is not a command class. The object was created all the same, so it is
    // marked for deletion before the error leaves.
    if (!command) {
        made->MarkDelete(true, true);
        throw CScenarioError(scenario.file, classPlace, "\"" + spec.className + "\" is not a command class");
    }
    // The holder keeps the command while its properties are set, as any of them may be refused
    // with an exception. Release gives it up once all are accepted, and from then on the handle in
    // m_commands is what leads to its deletion.
    framework::CScriptableHolder<framework::CCommand> held(command);
    // The handle list is set before the spec's own properties, so a setting that names the same
    // property is applied after it.
    if (const auto list = CCommandHandles::For(*command, spec, m_project, scenario.file))
        SetProperty(*command, list->property, list->text, scenario.file, spec.place + "/handles");
    for (const Setting& setting : spec.properties)
        SetProperty(*command, setting.name, setting.text, scenario.file, setting.place);
    return held.Release()->GetObjectHandle();
}

RunReport CScenarioRunner::Run() {
    CJobProgress::Phase("Applying the configuration");
    // The configuration is applied before events start and before the first routine or command
    // runs.
    core::CApplyToILCommand::ApplyConfiguration();
    RunReport report;
    m_events.Start();
    RunCommands(report);
    // Must come before the reads below, so that the counts and states are taken after background
    // work has ended or the time limit has passed. It also revises outcomes that RunCommands has
    // already stored.
    AwaitBackgroundWaits(report);
    for (const CHostProject::PortEntry& entry : m_project.Ports()) report.ports.push_back(ReadPort(entry));
    report.interfaces = CInterfaceOutcomes(m_project);
    report.interfaces.reserve(m_project.Interfaces().size());
    // Outcomes are added in the order of m_project.Interfaces(). ReportSkippedPorts relies on
    // this, using one index for both lists.
    for (const CHostProject::InterfaceEntry& entry : m_project.Interfaces())
        report.interfaces.push_back(ReadInterface(entry));
    for (const CHostProject::StreamBlockEntry& entry : m_project.StreamBlocks())
        report.streamBlocks.push_back(ReadStreamBlock(entry));
    ReadL2Learning(report);
    ReportSkippedPorts(report);
    return report;
}

// Looks at the prepared commands and not at what has run, so it can answer before Run. A command
// that is gone does not count.
bool CScenarioRunner::LearnsL2() const {
    return std::any_of(m_commands.begin(), m_commands.end(), [](framework::StcHandle handle) {
        const framework::CCommand* command = FindCommand(handle);
        return command && IsL2Learning(*command);
    });
}

void CScenarioRunner::RunCommands(RunReport& report) {
    for (std::size_t i = 0; i < m_commands.size(); ++i) {
        // Routines due after i commands run before the command at index i. With three commands, a
        // call with afterCommands 0 runs before the first, and one with 3 runs in the call after
        // the loop.
        RunRoutines(i, report);
        framework::CCommand* command = FindCommand(m_commands[i]);
        // A command that no longer exists is passed over without an outcome, so report.commands
        // can be shorter than m_commands.
        if (!command) continue;
        CJobProgress::Phase("Running command " + std::to_string(i + 1) + " of " + std::to_string(m_commands.size()) +
                            ": " + command->GetMetaClass().GetName());
        // Made once, just before the first learning command executes, so that the later comparison
        // covers the learning commands of the whole run. Making it again at a later command would
        // lose that starting point.
        if (!m_restored && IsL2Learning(*command)) m_restored.emplace(m_project);
        report.commands.push_back(Execute(*command));
        // The outcome's index is taken from the report, not from i. If the second of three
        // commands is gone, the third has i = 2 but its outcome is at index 1.
        NoteBackgroundWait(*command, report.commands.size() - 1);
    }
    RunRoutines(m_commands.size(), report);
}

void CScenarioRunner::RunRoutines(std::size_t afterCommands, RunReport& report) {
    // Calls due at the same point run in the order the scenario lists them.
    for (const RoutineCall& call : m_scenario.routines) {
        if (call.afterCommands != afterCommands) continue;
        CJobProgress::Phase("Calling routine " + call.routine);
        report.routines.push_back(m_routines.Run(call));
    }
}

void CScenarioRunner::ReadL2Learning(RunReport& report) const {
    // Without an executed learning command there is nothing to compare, and the report's learning
    // fields stay as they were.
    if (!m_restored) return;
    // Made only here: its station names are as many as the scenario's devices.
    report.learnedMacs = CLearnedMacs(m_scenario).Read(m_project);
    report.restored = m_restored->Compare();
}

void CScenarioRunner::NoteBackgroundWait(const framework::CCommand& command, std::size_t outcome) {
    // Only a command that ended with its state at WAITING has left resolution running; for others,
    // the outcome from Execute stands.
    if (!HasProperty(command, "ArpNdState") || command.Get("ArpNdState") != "WAITING") return;
    BackgroundWait wait{outcome, {}};
    // Keeps just the ports that are in progress at this moment, so a later verdict rests on these
    // alone. The stored pointers refer to entries of m_project.Ports(), which must stay in place
    // until the wait has ended.
    for (const CHostProject::PortEntry& entry : m_project.Ports())
        if (InProgress(entry)) wait.ports.push_back(&entry);
    m_background.push_back(std::move(wait));
}

bool CScenarioRunner::AnyBackgroundInProgress() const {
    for (const BackgroundWait& wait : m_background)
        if (std::any_of(wait.ports.begin(), wait.ports.end(), [](const auto* entry) { return InProgress(*entry); }))
            return true;
    return AnyPingInProgress();
}

bool CScenarioRunner::AnyPingInProgress() const {
    for (const CHostProject::PortEntry& entry : m_project.Ports())
        if (PingInProgress(entry)) return true;
    return false;
}

void CScenarioRunner::AwaitBackgroundWaits(RunReport& report) const {
    // Pings are asked about separately because they add nothing to m_background: a run with pings
    // alone still has to wait.
    if (m_background.empty() && !AnyPingInProgress()) return;
    CJobProgress::Phase("Waiting for background work to end");
    // One deadline covers all waits and pings together; it does not start afresh for each command.
    const std::uint64_t deadlineMs = framework::CClock::NowMs() + BACKGROUND_LIMIT_MS;
    while (AnyBackgroundInProgress() && framework::CClock::NowMs() < deadlineMs)
        framework::CTaskManager::Instance().CtmYield(BACKGROUND_POLL_MS);
    // Reached on timeout as well, and each wait is then judged by what its ports report now. Pings
    // still running change no command outcome; they show in the port results.
    for (const BackgroundWait& wait : m_background) EndBackgroundWait(wait, report.commands[wait.outcome]);
}

void CScenarioRunner::EndBackgroundWait(const BackgroundWait& wait, CommandOutcome& outcome) {
    const std::string running = PortNames(wait.ports, InProgress);
    const std::string failed =
        PortNames(wait.ports, [](const CHostProject::PortEntry& entry) { return ReportStatus(entry) == "FAILURE"; });
    // A background success cannot turn a failed command into a successful one; it can only keep or
    // lower the result.
    outcome.succeeded = outcome.succeeded && running.empty() && failed.empty();
    // Ports still running take precedence in the text over failed ones. If p1 failed and p2 is
    // still running, the status names p2 alone, though either is enough for failure.
    if (!running.empty())
        outcome.status =
            "the background wait had not ended after " + std::to_string(BACKGROUND_LIMIT_MS / 1000) + " s on " + running;
    else if (!failed.empty())
        outcome.status = "the background wait ended in FAILURE on " + failed;
    else
        outcome.status = "the background wait ended SUCCESSFUL";
}

CommandOutcome CScenarioRunner::Execute(framework::CCommand& command) {
    // Starts out as not succeeded, so the early return after an exception already carries the
    // right result.
    CommandOutcome outcome{command.GetMetaClass().GetName(), false, ""};
    try {
        command.Execute(false);
    } catch (const framework::CZelException& error) {
        outcome.status = error.what();
        return outcome;
    }
    outcome.status = command.GetStatus();
    const std::string failedResult = FailedResult(command);
    // Success needs both signs: the command's state is not failed, and neither a result property
    // nor a check verdict reports failure.
    outcome.succeeded = command.GetState() != framework::CCommand::COMMAND_STATE_FAILED && failedResult.empty();
    // A command told to ignore failures, or a failed check, leaves its status empty; its result says
    // what happened.
    if (!failedResult.empty() && outcome.status.empty()) outcome.status = failedResult;
    return outcome;
}

PortOutcome CScenarioRunner::ReadPort(const CHostProject::PortEntry& entry) {
    // The dash and the zero counts remain when the port has no ArpNdReport, which sets it apart
    // from a port whose report holds a status.
    PortOutcome outcome{entry.name, entry.port->GetLocation(), "-", 0, 0, 0};
    if (const framework::CScriptable* report = entry.port->GetObject("ArpNdReport")) {
        outcome.status = report->Get("ArpNdStatus");
        outcome.attempted = ReadCount(*report, "AttemptedArpNdCount");
        outcome.successful = ReadCount(*report, "SuccessfulArpNdCount");
        outcome.failed = ReadCount(*report, "FailedArpNdCount");
    }
    outcome.arpCache = CArpCacheView::Lines(*entry.port);
    outcome.ping = ReadPing(*entry.port);
    return outcome;
}

StreamBlockOutcome CScenarioRunner::ReadStreamBlock(const CHostProject::StreamBlockEntry& entry) const {
    StreamBlockOutcome outcome{entry.name, entry.port};
    // A block the run deleted is neither resolved nor sending.
    const l2l3::CStreamBlock* block = CHostProject::LiveBlock(entry.handle);
    // Returns with the name and port filled in, so the block still has its entry in the report.
    if (!block) return outcome;
    outcome.resolved = block->Get("IsArpResolved") == "true";
    outcome.alarm = block->Get("ArpAlarm") == "true";
    // The block has no transmit results before it first transmits.
    const auto* sent = framework::ScriptableCast<l2l3::CTxStreamBlockResults>(
        block->GetObject(l2l3::CTxStreamBlockResults::CLASS_ID));
    if (!sent) return outcome;
    outcome.transmitted = sent->GetFrameCount();
    // Each receive result adds its own entry, so a block received on two ports appears with two
    // frame counts.
    for (const l2l3::CRxStreamBlockResults* received : sent->GetRxResults())
        outcome.received.push_back({m_project.PortName(received->GetPortHandle()), received->GetFrameCount()});
    return outcome;
}

InterfaceOutcome CScenarioRunner::ReadInterface(const CHostProject::InterfaceEntry& entry) const {
    InterfaceOutcome outcome;
    // The lambda is generic because the layer's type can differ between interfaces; the state
    // constants are therefore taken from the layer itself.
    m_project.VisitIpLayer(entry, [&](const auto& layer) {
        outcome.resolveState = layer.GetGatewayMacResolveState();
        if (outcome.resolveState == layer.GATEWAY_MAC_RESOLVED) {
            outcome.gatewayMac = layer.GetGatewayMac();
        } else if (outcome.resolveState == layer.GATEWAY_MAC_RESOLVE_FAILED) {
            outcome.reason = CInterfaceDiagnosis::FailureReason(m_project, entry);
        } else if (outcome.resolveState == layer.GATEWAY_MAC_RESOLVE_NEEDED) {
            // Resolution is still needed here, so the cause is sought in the port. A skip reason
            // comes first; a link that is down is named only when there is none, and does not mark
            // the interface as skipped.
            const core::CPort& port = *m_project.PortOf(entry).port;
            outcome.reason = CInterfaceDiagnosis::SkipReason(port);
            outcome.skipped = !outcome.reason.empty();
            if (!outcome.skipped && !port.GetLinkUp()) outcome.reason = "link down";
        }
    });
    return outcome;
}

void CScenarioRunner::ReportSkippedPorts(const RunReport& report) const {
    const std::vector<CHostProject::InterfaceEntry>& entries = m_project.Interfaces();
    // Gathers the skipped interfaces by port name, so three on p1 give one line with the count 3
    // instead of three lines. Ports come out sorted by name.
    std::map<std::string, std::pair<std::size_t, std::string>> skipped;  // port -> count, reason
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!report.interfaces.Skipped(i)) continue;
        // The first access to a port creates its entry with count 0 and an empty reason. Later
        // interfaces overwrite the reason, so the last one's text is shown.
        auto& [count, reason] = skipped[m_project.PortOf(entries[i]).name];
        ++count;
        reason = report.interfaces.Reason(i);
    }
    for (const auto& [port, skip] : skipped)
        CJobProgress::Phase("Skipped " + std::to_string(skip.first) + " interfaces on port " + port + ": " + skip.second);
}

}  // namespace zel::arpnd
