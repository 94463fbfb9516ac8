/*
 * Turns the JSON object of a routine call into a RoutineCall and refuses unknown routines, missing
 * or surplus arguments and unknown names. One table says which keys a routine takes, a second one
 * how a key is read, and Read brings the two together. The names to check against are collected at
 * construction, so the scenario's ports, devices and stream blocks must have been read by then. A
 * name given with "as" becomes a known stream block for later calls, so the calls must be read in
 * their order in the scenario.
 */
#include "arpnd/CRoutineReader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace zel::arpnd {

namespace {

// What a routine takes: its required arguments first, then the ones with a default.
struct Signature {
    // The views point at string literals, which live as long as the program.
    std::vector<std::string_view> required;
    std::vector<std::string_view> optional;
};

// The one list of callable routines and their keys, built at first use. A key added here also
// needs an entry in ArgumentReaders, or it would be accepted and then ignored; "as" is the
// exception, since Read handles it itself.
const std::map<std::string, Signature>& Signatures() {
    static const std::map<std::string, Signature> signatures = {
        {"StartL3StreamBlockLearningOnTxSide", {{"port", "streamBlocks"}, {"rate", "count"}}},
        {"StartL3StreamBlockLearningOnRxSide", {{"port", "streamBlocks"}, {"rate", "count", "createOnRx"}}},
        {"DoVerification", {{"port", "streamBlocks"}, {"rate", "count", "sides", "createOnRx"}}},
        {"CopyAndApplyModifierOnNewStreamBlock", {{"streamBlock", "to"}, {}}},
        {"CreateStreamBlockonRxSide", {{"port", "streamBlocks"}, {"rate", "count"}}},
        {"CreateStreamBlockOnRxPort", {{"port", "streamBlock"}, {"reuseOnly", "as"}}},
        {"GetSourcePortWithTrafficPath", {{"streamBlock"}, {}}},
        {"GetDestinationPortWithTrafficPath", {{"streamBlock"}, {}}},
        {"GetResults", {{"port"}, {"rxPorts", "checkRx", "checkTx", "rate", "count"}}},
        {"ProcessNetworkInterface", {{"device"}, {"family"}}},
        {"ConfigILInterface", {{"port"}, {}}},
        {"DeleteILInterface", {{"port"}, {}}},
        {"WaitForErrors", {{"port"}, {"sequenceNumbers", "text"}}},
        {"CreateArpNdStrmBlkOnRxPort", {{"port", "streamBlock"}, {"as"}}},
        {"GetBaseModifier", {{"streamBlock"}, {}}},
        {"GetChainingModifier", {{"streamBlock"}, {}}},
        {"SetModifierOnStreamBlock", {{"streamBlock", "to"}, {}}},
        {"StartLearningOnStreamBlock", {{"port"}, {"mode"}}},
        {"ConvertStreamBlockIndexList", {{"streamBlock"}, {}}},
        {"DeleteStateNotifierFromBLLAndIL", {{"port"}, {"notifierId"}}},
        {"CloneStreamBlockSet", {{"streamBlocks"}, {}}},
    };
    return signatures;
}

// Makes no difference between required and optional keys; CheckArguments looks for missing ones
// separately.
bool Takes(const Signature& signature, std::string_view key) {
    const auto has = [key](const std::vector<std::string_view>& keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    return has(signature.required) || has(signature.optional);
}

// Text for error messages, required keys first: for "ProcessNetworkInterface" it gives "device,
// family".
std::string KeyList(const Signature& signature) {
    std::string list;
    for (const auto* keys : {&signature.required, &signature.optional})
        for (const std::string_view key : *keys) list += (list.empty() ? "" : ", ") + std::string(key);
    return list;
}

}  // namespace

// Takes the names known so far, against which "as" names are checked for duplicates.
CRoutineReader::CRoutineReader(const Scenario& scenario, std::unordered_set<std::string>& names) : m_names(names) {
    for (const Port& port : scenario.ports) m_ports.insert(port.name);
    for (const StreamBlock& block : scenario.streamBlocks) m_streamBlocks.insert(block.name);
    // Two flags per device, IPv4 first and IPv6 second, which CheckDeviceLayer unpacks in that
    // order.
    for (const Device& device : scenario.devices)
        m_devices[device.name] = {device.ipv4.has_value(), device.ipv6.has_value()};
}

// The names come out in alphabetical order, because the table is a sorted map.
std::vector<std::string> CRoutineReader::Routines() {
    std::vector<std::string> routines;
    for (const auto& [name, signature] : Signatures()) routines.push_back(name);
    return routines;
}

// Maps a key to the member function that reads it. "routine" and "as" have no entry on purpose:
// the first is read before the arguments and the second after them.
const std::map<std::string, CRoutineReader::ArgumentReader>& CRoutineReader::ArgumentReaders() {
    static const std::map<std::string, ArgumentReader> readers = {
        {"port", &CRoutineReader::ReadPort},
        {"streamBlocks", &CRoutineReader::ReadStreamBlocks},
        {"streamBlock", &CRoutineReader::ReadStreamBlock},
        {"to", &CRoutineReader::ReadTo},
        {"rxPorts", &CRoutineReader::ReadRxPorts},
        {"device", &CRoutineReader::ReadDevice},
        {"family", &CRoutineReader::ReadFamily},
        {"rate", &CRoutineReader::ReadRate},
        {"count", &CRoutineReader::ReadCount},
        {"sides", &CRoutineReader::ReadSides},
        {"createOnRx", &CRoutineReader::ReadCreateOnRx},
        {"reuseOnly", &CRoutineReader::ReadReuseOnly},
        {"checkRx", &CRoutineReader::ReadCheckRx},
        {"checkTx", &CRoutineReader::ReadCheckTx},
        {"mode", &CRoutineReader::ReadMode},
        {"notifierId", &CRoutineReader::ReadNotifierId},
        {"sequenceNumbers", &CRoutineReader::ReadSequenceNumbers},
        {"text", &CRoutineReader::ReadText},
    };
    return readers;
}

// Order matters here: the routine's name first, since it selects the signature, then the check of
// the keys, then their values, then the checks that need more than one value.
RoutineCall CRoutineReader::Read(const CJsonNode& node, std::size_t afterCommands) {
    RoutineCall call;
    call.place = node.Pointer();
    // Holds the number of commands read before this call, which places it among them: after two
    // commands it is 2.
    call.afterCommands = afterCommands;
    // The lookup result is dropped because the name alone is needed; CheckArguments looks the
    // signature up again.
    const CJsonNode routine = node.Member("routine");
    (void)routine.Named(Signatures(), "routine");
    call.routine = routine.String();
    CheckArguments(node, call.routine);
    // The readers fill separate fields and do not use one another's results, so the order of the
    // members has no effect. An argument that is absent leaves its field at the default of
    // RoutineCall.
    node.ForEachMember([&](const std::string& key, const CJsonNode& value) {
        // Finds nothing for "routine" and "as", which are passed over here.
        const auto reader = ArgumentReaders().find(key);
        if (reader != ArgumentReaders().end()) (this->*reader->second)(value, call);
    });
    // Needs both the device and the family, so it waits until the loop has read whichever came
    // last.
    CheckDeviceLayer(node, call);
    // Comes last, so that a call cannot take the stream block it is about to name as its own
    // input.
    if (const auto as = node.Find("as")) AddReturnedName(*as, call);
    return call;
}

// Checks surplus keys before missing ones, so a misspelt required key is reported under the
// spelling used, together with the keys the routine takes. The routine must be in the table, or
// the lookup throws.
void CRoutineReader::CheckArguments(const CJsonNode& node, const std::string& routine) const {
    const Signature& signature = Signatures().at(routine);
    node.ForEachMember([&](const std::string& key, const CJsonNode& value) {
        if (key != "routine" && !Takes(signature, key))
            value.Fail("routine \"" + routine + "\" takes no \"" + key + "\"; it takes " + KeyList(signature));
    });
    for (const std::string_view key : signature.required)
        if (!node.Find(std::string(key)))
            node.Fail("routine \"" + routine + "\" needs \"" + std::string(key) + "\"");
}

// Checks and returns in one step, which lets Names use it as the reader of a list element.
std::string CRoutineReader::PortName(const CJsonNode& node) const {
    const std::string name = node.String();
    if (!m_ports.count(name)) node.Fail("unknown port \"" + name + "\"");
    return name;
}

// The known names are the scenario's stream blocks and those that earlier calls introduced with
// "as".
std::string CRoutineReader::StreamBlockName(const CJsonNode& node) const {
    const std::string name = node.String();
    if (!m_streamBlocks.count(name)) node.Fail("unknown stream block \"" + name + "\"");
    return name;
}

// Reads a list of names through the member function given, PortName or StreamBlockName. The last
// parameter is the noun for the error messages.
std::vector<std::string> CRoutineReader::Names(const CJsonNode& list,
                                               std::string (CRoutineReader::*name)(const CJsonNode&) const,
                                               const char* what) const {
    std::vector<std::string> names;
    for (const CJsonNode& element : list.Elements()) {
        names.push_back((this->*name)(element));
        // The name is already in the list when it is counted, so a first mention counts 1 and a
        // repeat 2. The fault is placed on the repeat.
        if (std::count(names.begin(), names.end(), names.back()) > 1)
            element.Fail(std::string(what) + " \"" + names.back() + "\" is named twice");
    }
    // A list that is present must name something; to go without, the key is left out where it is
    // optional.
    if (names.empty()) list.Fail(std::string("expected at least one ") + what);
    return names;
}

void CRoutineReader::ReadPort(const CJsonNode& value, RoutineCall& call) const { call.port = PortName(value); }

void CRoutineReader::ReadStreamBlocks(const CJsonNode& value, RoutineCall& call) const {
    call.streamBlocks = Names(value, &CRoutineReader::StreamBlockName, "stream block");
}

void CRoutineReader::ReadStreamBlock(const CJsonNode& value, RoutineCall& call) const {
    call.streamBlock = StreamBlockName(value);
}

// The target is a stream block too, so it may be one that an earlier call named.
void CRoutineReader::ReadTo(const CJsonNode& value, RoutineCall& call) const { call.to = StreamBlockName(value); }

void CRoutineReader::ReadRxPorts(const CJsonNode& value, RoutineCall& call) const {
    call.rxPorts = Names(value, &CRoutineReader::PortName, "port");
}

void CRoutineReader::ReadDevice(const CJsonNode& value, RoutineCall& call) const {
    call.device = value.String();
    if (!m_devices.count(call.device)) value.Fail("unknown device \"" + call.device + "\"");
}

void CRoutineReader::ReadFamily(const CJsonNode& value, RoutineCall& call) const {
    // The family is kept as one flag, with "ipv6" as true. Without the key the flag keeps its
    // default, and CheckDeviceLayer then tests the device for that family.
    call.ipv6 = value.Named(std::map<std::string, bool>{{"ipv4", false}, {"ipv6", true}}, "family");
}

// Refuses a device that lacks a layer of the chosen family.
void CRoutineReader::CheckDeviceLayer(const CJsonNode& node, const RoutineCall& call) const {
    // An empty name means that the call has no device. Any other was found in m_devices by
    // ReadDevice, so the lookup below succeeds.
    if (call.device.empty()) return;
    const auto [ipv4, ipv6] = m_devices.at(call.device);
    // The family picks which flag is tested: a device with an IPv4 layer alone passes for "ipv4"
    // and is refused for "ipv6".
    if (call.ipv6 ? !ipv6 : !ipv4)
        node.Member("device").Fail("device \"" + call.device + "\" has no " + (call.ipv6 ? "ipv6" : "ipv4") +
                                   " layer");
}

void CRoutineReader::ReadRate(const CJsonNode& value, RoutineCall& call) const {
    call.rate = value.Unsigned(UINT32_MAX);
}

// The learning burst is count + 1 frames in the host's 16 bits.
void CRoutineReader::ReadCount(const CJsonNode& value, RoutineCall& call) const {
    // The largest count is 65534, so that one more frame makes 65535, the highest value 16 bits
    // can hold.
    call.count = value.Unsigned(UINT16_MAX - 1);
}

void CRoutineReader::ReadSides(const CJsonNode& value, RoutineCall& call) const {
    static const std::map<std::string, LearningSides> sides = {
        {"transmit", LearningSides::Transmit}, {"receive", LearningSides::Receive}, {"both", LearningSides::Both}};
    call.sides = value.Named(sides, "sides");
}

void CRoutineReader::ReadCreateOnRx(const CJsonNode& value, RoutineCall& call) const {
    call.createOnRx = value.Bool();
}

void CRoutineReader::ReadReuseOnly(const CJsonNode& value, RoutineCall& call) const { call.reuseOnly = value.Bool(); }

void CRoutineReader::ReadCheckRx(const CJsonNode& value, RoutineCall& call) const { call.checkRx = value.Bool(); }

void CRoutineReader::ReadCheckTx(const CJsonNode& value, RoutineCall& call) const { call.checkTx = value.Bool(); }

void CRoutineReader::ReadMode(const CJsonNode& value, RoutineCall& call) const { call.mode = value.Unsigned(2); }

void CRoutineReader::ReadNotifierId(const CJsonNode& value, RoutineCall& call) const {
    // Bounded so that the value also fits a signed 32-bit number.
    call.notifierId = value.Unsigned(INT32_MAX);
}

void CRoutineReader::ReadSequenceNumbers(const CJsonNode& value, RoutineCall& call) const {
    // Unlike Names, this accepts an empty list and repeated values, and it keeps their order.
    for (const CJsonNode& number : value.Elements()) call.sequenceNumbers.push_back(number.Unsigned(INT32_MAX));
}

void CRoutineReader::ReadText(const CJsonNode& value, RoutineCall& call) const { call.text = value.String(); }

// Not const, unlike the other readers, because it adds to the known names.
void CRoutineReader::AddReturnedName(const CJsonNode& value, RoutineCall& call) {
    call.as = value.String();
    if (call.as.empty()) value.Fail("a name must not be empty");
    // One insertion both tests and registers the name; it reports false when the name was there
    // already.
    if (!m_names.insert(call.as).second) value.Fail("duplicate name \"" + call.as + "\"");
    // From here on later calls can use the name as a stream block.
    m_streamBlocks.insert(call.as);
}

}  // namespace zel::arpnd
