/*
 * Renders a finished RunReport in two forms, a run of text tables and one JSON document.
 * PrintTables and PrintJson fix the order of the sections, and the helpers in the unnamed
 * namespace write the parts. Some sections depend on what ran, which Ran decides from the class
 * names of the commands, or on whether the report holds entries for them. The helpers that extend
 * the JSON ports match them to the report by index, so the port entries must be in place before
 * they are called.
 */
#include "arpnd/CReportPrinter.h"

#include "arpnd/CArpCacheView.h"
#include "arpnd/CTextTable.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arpnd {
namespace {

// Returns a reference, so the fallback has to be static: a port without an entry in the map gets
// an empty list that outlives the call, and the callers simply loop zero times.
const std::vector<PortCounter>& CountersOf(const RunReport& report, const PortOutcome& port) {
    static const std::vector<PortCounter> none;
    const auto found = report.counters.find(port.name);
    return found == report.counters.end() ? none : found->second;
}

// The ports drive the loop, so rows follow the report's port order and not that of the counter
// map. A port without counters adds no row.
void PrintCounters(const RunReport& report, std::ostream& out) {
    CTextTable counters({"Port", "Counter", "Value"});
    for (const PortOutcome& port : report.ports)
        for (const PortCounter& counter : CountersOf(report, port))
            counters.AddRow({port.name, counter.name, std::to_string(counter.value)});
    counters.Print(out);
    out << '\n';
}

// One row per interface: its outcome from the report, its names and addresses from the project.
void PrintInterfaces(const RunReport& report, std::ostream& out) {
    using Row = std::array<std::string_view, 7>;
    // The order here must match the order of the Row built in the lambda below. Both are seven
    // string views, so a swapped column would still compile.
    const Row header = {"Device", "Family", "Address", "Gateway", "Gateway MAC", "Resolution", "Reason"};
    // Rows are made one at a time from the views. A Row refers to its text without copying it, so
    // that text must live until the row has been used.
    CTextTable::PrintEach(header, report.interfaces.Views(), [](const InterfaceView& entry) {
        return Row{entry.device, entry.family, entry.address, entry.gateway, entry.gatewayMac, entry.state,
                   entry.reason};
    }, out);
}

// Each port's entry gets an object "counters", keyed by the counter property names.
void AddCounters(const RunReport& report, nlohmann::ordered_json& ports) {
    // Index i pairs the report's port with the JSON entry. The entries must therefore exist
    // already, in report order; an index past the end would grow the array with nulls and not
    // fail.
    for (std::size_t i = 0; i < report.ports.size(); ++i) {
        // Starting from an explicit object gives a port without counters {} and not null.
        nlohmann::ordered_json counters = nlohmann::ordered_json::object();
        // A counter name that comes twice keeps its first position and its last value.
        for (const PortCounter& counter : CountersOf(report, report.ports[i])) counters[counter.name] = counter.value;
        ports[i]["counters"] = counters;
    }
}

// Whether a command of a class whose name starts with one of the prefixes ran.
bool Ran(const RunReport& report, std::initializer_list<std::string_view> prefixes) {
    // The first match ends the search, and whether the command succeeded does not count. With the
    // prefix "Ping", a report that holds just "ArpNdStartCommand" gives false, so the ping table
    // is left out.
    for (const CommandOutcome& command : report.commands)
        for (const std::string_view prefix : prefixes)
            if (command.className.starts_with(prefix)) return true;
    return false;
}

// The "Ping" table of every port's PingReport, printed when a ping command ran.
void PrintPing(const RunReport& report, std::ostream& out) {
    // Leaves before the title is written, so that a run without pings shows no empty section.
    if (!Ran(report, {"Ping"})) return;
    CTextTable table({"Port", "PingStatus", "Attempted", "Successful", "Failed"});
    for (const PortOutcome& port : report.ports)
        table.AddRow({port.name, port.ping.status, std::to_string(port.ping.attempted),
                      std::to_string(port.ping.successful), std::to_string(port.ping.failed)});
    out << "Ping\n";
    table.Print(out);
    out << '\n';
}

// The "Traffic" table, printed when a generator or stream-block command ran: per stream block the frames
// it sent and, a row each, the frames each port received of it ("-" and 0 when none did).
void PrintTraffic(const RunReport& report, std::ostream& out) {
    // One match with either prefix is enough.
    if (!Ran(report, {"Generator", "StreamBlock"})) return;
    CTextTable table({"Stream block", "Port", "Tx frames", "Rx port", "Rx frames"});
    for (const StreamBlockOutcome& block : report.streamBlocks) {
        // Converted once per block, because the number is repeated on each of its rows. A block
        // that sent 100 frames, 60 received on one port and 40 on another, gives two rows that
        // both say 100, so the column must not be summed.
        const std::string sent = std::to_string(block.transmitted);
        // The loop below adds nothing for an empty list; this row keeps a block visible whose
        // frames no port received.
        if (block.received.empty()) table.AddRow({block.name, block.port, sent, "-", "0"});
        for (const ReceivedFrames& received : block.received)
            table.AddRow({block.name, block.port, sent, received.port, std::to_string(received.frames)});
    }
    out << "Traffic\n";
    table.Print(out);
    out << '\n';
}

// The "Learned MACs" and "Restored" tables, printed when an L2 learning command ran.
void PrintL2Learning(const RunReport& report, std::ostream& out) {
    // One condition governs both tables. When such a command ran but learned nothing, the titles
    // and headers are still printed.
    if (!Ran(report, {"L2Learning"})) return;
    CTextTable learned({"VLAN", "MAC", "Port", "Station"});
    for (const LearnedMac& entry : report.learnedMacs)
        learned.AddRow(
            {std::to_string(entry.vlan), entry.mac, entry.port, entry.station.empty() ? "-" : entry.station});
    out << "Learned MACs\n";
    learned.Print(out);
    out << '\n';
    // An empty "changed" text is the mark of success, as CRestoredCheck::Compare fills it. A text
    // such as "Load 10 -> 20" is shown as "changed: Load 10 -> 20".
    CTextTable restored({"Object", "Name", "Settings"});
    for (const RestoredOutcome& entry : report.restored)
        restored.AddRow({entry.object, entry.name, entry.changed.empty() ? "restored" : "changed: " + entry.changed});
    out << "Restored\n";
    restored.Print(out);
    out << '\n';
}

// "learnedMacs" and "restored", when an L2 learning command ran.
void AddL2Learning(const RunReport& report, nlohmann::ordered_json& document) {
    // The keys are missing, not empty, when no such command ran, so a reader of the JSON can tell
    // "not run" from "ran and learned nothing".
    if (!Ran(report, {"L2Learning"})) return;
    // Set before the loop, so that an empty list is written as [].
    document["learnedMacs"] = nlohmann::ordered_json::array();
    // The station is written as it is: an empty string here where the table shows "-".
    for (const LearnedMac& entry : report.learnedMacs)
        document["learnedMacs"].push_back(
            {{"vlan", entry.vlan}, {"mac", entry.mac}, {"port", entry.port}, {"station", entry.station}});
    document["restored"] = nlohmann::ordered_json::array();
    // "restored" is derived from "changed", so the two cannot contradict each other.
    for (const RestoredOutcome& entry : report.restored)
        document["restored"].push_back({{"object", entry.object},
                                        {"name", entry.name},
                                        {"restored", entry.changed.empty()},
                                        {"changed", entry.changed}});
}

// The "Routines" table, printed when the scenario called an exported learning routine.
void PrintRoutines(const RunReport& report, std::ostream& out) {
    // The condition is the list itself: routine calls are recorded apart from the commands, so Ran
    // could not find them.
    if (report.routines.empty()) return;
    CTextTable table({"Routine", "Result", "Returned"});
    // The last column holds the returned text or the error text, depending on the result beside
    // it. The JSON form keeps both in keys of their own.
    for (const RoutineOutcome& routine : report.routines)
        table.AddRow({routine.routine, routine.succeeded ? "returned" : "raised",
                      routine.succeeded ? routine.returned : routine.error});
    out << "Routines\n";
    table.Print(out);
    out << '\n';
}

// "routines", when the scenario called one.
void AddRoutines(const RunReport& report, nlohmann::ordered_json& document) {
    // Same condition as the table, so both forms of the report agree on whether routines are
    // shown.
    if (report.routines.empty()) return;
    document["routines"] = nlohmann::ordered_json::array();
    for (const RoutineOutcome& routine : report.routines)
        document["routines"].push_back({{"routine", routine.routine},
                                        {"succeeded", routine.succeeded},
                                        {"returned", routine.returned},
                                        {"error", routine.error}});
}

// A stream block's entry: its resolution, the frames it sent ("txFrames") and those each port received
// ("rxFrames").
nlohmann::ordered_json StreamBlockJson(const StreamBlockOutcome& block) {
    // Built first as an explicit array, so that a block nobody received has "rxFrames": [] where
    // the table needs its "-" row.
    nlohmann::ordered_json received = nlohmann::ordered_json::array();
    for (const ReceivedFrames& entry : block.received)
        received.push_back({{"port", entry.port}, {"frames", entry.frames}});
    // The braces hold pairs that start with a string, which the JSON library turns into an object.
    // The resolution and the alarm stay booleans here, while PrintTables puts words in their
    // place.
    return {{"name", block.name},       {"port", block.port},          {"resolved", block.resolved},
            {"arpAlarm", block.alarm}, {"txFrames", block.transmitted}, {"rxFrames", received}};
}

// Each port's entry gets an object "ping": its PingReport.
void AddPing(const RunReport& report, nlohmann::ordered_json& ports) {
    // Pairs by index like AddCounters and needs the same port order. Unlike the ping table, the
    // object is added whether or not a ping command ran.
    for (std::size_t i = 0; i < report.ports.size(); ++i) {
        const PingOutcome& ping = report.ports[i].ping;
        ports[i]["ping"] = {{"status", ping.status},
                            {"attempted", ping.attempted},
                            {"successful", ping.successful},
                            {"failed", ping.failed}};
    }
}

// "pingOutput": each ping program's device, port and text.
void AddPingOutput(const RunReport& report, nlohmann::ordered_json& document) {
    // The key is set even when there is no output, so asking for ping output gives at least an
    // empty array.
    document["pingOutput"] = nlohmann::ordered_json::array();
    for (const DeviceOutput& output : report.pingOutputs)
        document["pingOutput"].push_back({{"device", output.device}, {"port", output.port}, {"output", output.text}});
}

}  // namespace

// Writes the text of the ping programs as it was captured. Each heading starts with a line end
// that sets it off from whatever came before; nothing is added after the text.
void CReportPrinter::PrintPingOutput(const RunReport& report, std::ostream& out) {
    for (const DeviceOutput& output : report.pingOutputs)
        out << "\nPing output of " << output.device << " on " << output.port << "\n" << output.text;
}

// Prints the sections in a fixed order: ports, counters, interfaces, stream blocks, ARP cache,
// then the conditional ones, and the commands last. A blank line has to stand between two
// sections, and some helpers write theirs while others leave it to this method.
void CReportPrinter::PrintTables(const RunReport& report, std::ostream& out) {
    CTextTable ports({"Port", "Location", "ArpNdStatus", "Attempted", "Successful", "Failed"});
    for (const PortOutcome& port : report.ports)
        ports.AddRow({port.name, port.location, port.status, std::to_string(port.attempted),
                      std::to_string(port.successful), std::to_string(port.failed)});
    ports.Print(out);
    out << '\n';
    PrintCounters(report, out);
    PrintInterfaces(report, out);
    // PrintInterfaces ends right after its table, so the blank line is written here.
    out << '\n';
    // Without stream blocks the whole table is dropped, header included.
    if (!report.streamBlocks.empty()) {
        CTextTable blocks({"Stream block", "Port", "Resolution", "ARP alarm"});
        for (const StreamBlockOutcome& block : report.streamBlocks)
            blocks.AddRow(
                {block.name, block.port, block.resolved ? "resolved" : "not resolved", block.alarm ? "raised" : "-"});
        blocks.Print(out);
        out << '\n';
    }
    CArpCacheView::PrintTable(report, out);
    PrintPing(report, out);
    PrintTraffic(report, out);
    PrintL2Learning(report, out);
    PrintRoutines(report, out);
    CTextTable commands({"Command", "Result", "Status"});
    for (const CommandOutcome& command : report.commands)
        commands.AddRow({command.className, command.succeeded ? "succeeded" : "failed", command.status});
    commands.Print(out);
}

// Builds the whole document in memory and writes it in one go at the end. The raw ping text goes
// in just when the caller asks for it, while the ping figures are part of every port.
void CReportPrinter::PrintJson(const RunReport& report, std::ostream& out, bool withPingOutput) {
    // The ordered kind keeps keys in the order of insertion, so the order of the assignments below
    // is the order in the output.
    nlohmann::ordered_json document;
    document["succeeded"] = report.Succeeded();
    document["commands"] = nlohmann::ordered_json::array();
    for (const CommandOutcome& command : report.commands)
        document["commands"].push_back(
            {{"command", command.className}, {"succeeded", command.succeeded}, {"status", command.status}});
    document["ports"] = nlohmann::ordered_json::array();
    for (const PortOutcome& port : report.ports)
        document["ports"].push_back({{"name", port.name},
                                     {"location", port.location},
                                     {"status", port.status},
                                     {"attempted", port.attempted},
                                     {"successful", port.successful},
                                     {"failed", port.failed}});
    // These three calls extend the port entries pushed just above and must stay after that loop.
    CArpCacheView::AddJson(report, document["ports"]);
    AddCounters(report, document["ports"]);
    AddPing(report, document["ports"]);
    document["interfaces"] = nlohmann::ordered_json::array();
    for (const InterfaceView& entry : report.interfaces.Views())
        document["interfaces"].push_back({{"device", entry.device},
                                          {"family", entry.family},
                                          {"address", entry.address},
                                          {"gateway", entry.gateway},
                                          {"gatewayMac", entry.gatewayMac},
                                          {"resolution", entry.state},
                                          {"reason", entry.reason}});
    // Set even without stream blocks, so the key is present where PrintTables leaves its table
    // out.
    document["streamBlocks"] = nlohmann::ordered_json::array();
    for (const StreamBlockOutcome& block : report.streamBlocks)
        document["streamBlocks"].push_back(StreamBlockJson(block));
    AddL2Learning(report, document);
    AddRoutines(report, document);
    if (withPingOutput) AddPingOutput(report, document);
    // Indents by two spaces. The dump throws on text that is not valid UTF-8, and it does so
    // before anything has reached the stream.
    out << document.dump(2) << '\n';
}

}  // namespace zel::arpnd
