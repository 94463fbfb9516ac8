// Writes the seed corpora of the chassis targets into the directory given (fuzz/chassis/corpus): frames
// made by the chassis's own frame writers and its device under test (faulty answers included), requests
// made by the plug-in's own message writers, one conversation or frame sequence a file, and the replies
// the chassis writes, for the IL readers' target.
#include <il/Command2Messages.h>
#include <il/Learning1Messages.h>
#include <il/PortInterface1Messages.h>

#include <ilwire/CommandWire.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/PortInterfaceWire.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "ChassisFixtures.h"
#include "EveryLayerStack.h"
#include "FuzzPieces.h"
#include "chassis/frames/CNdMessage.h"

namespace {

using namespace zel::chassis;
using zel::common::CIpAddress;
using zel::common::CIpv6Address;
using zel::common::CMacAddress;
using Bytes = std::vector<std::uint8_t>;

// The host's addresses repeat the fixture stacks by hand: HOST_MAC and HOST_IP are the first
// interface of the IPv4 block, HOST_IP6 the first address of the IPv6 block. Change them together
// with ChassisFixtures.cpp, or the frames meant for the port's own addresses no longer name them.
const CMacAddress HOST_MAC(CMacAddress::Bytes_t{0x02, 0x10, 0x92, 0x00, 0x01, 0x80});
const CMacAddress BROADCAST(CMacAddress::Bytes_t{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
const CIpAddress HOST_IP(CIpAddress::Bytes_t{10, 0, 0, 0x80});
const CIpv6Address HOST_IP6(CIpv6Address::Bytes_t{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80});
// The fixture's faulty neighbours are registered behind exactly this one tag, so a request without
// it would not be addressed to them.
const std::vector<CVlanTag> TAGGED{CVlanTag{CVlanTag::TPID_8021Q, 0, false, zel::fuzz::FIXTURE_VLAN}};

// Gives each target a directory of its own under the root, named after the target, and each seed a
// file in it. A seed written again under the same name replaces the old one.
class CorpusWriter {
public:
    explicit CorpusWriter(std::filesystem::path root) : m_root(std::move(root)) {}

    // One file of pieces joined by the separator.
    void Write(const std::string& target, const std::string& name, const std::vector<Bytes>& pieces) const {
        Bytes joined;
        for (const Bytes& piece : pieces) {
            // The separator goes between pieces and not after the last, so two pieces A and B
            // become A|~|~B, which Pieces splits back into the same two.
            if (!joined.empty()) joined.insert(joined.end(), zel::fuzz::PIECE_SEPARATOR.begin(), zel::fuzz::PIECE_SEPARATOR.end());
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        // The stream does not create directories, so the target's must exist before the file is
        // opened.
        std::filesystem::create_directories(m_root / target);
        // Binary mode keeps the bytes as they are on platforms that would otherwise translate line
        // ends.
        std::ofstream(m_root / target / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(joined.data()), static_cast<std::streamsize>(joined.size()));
    }

private:
    std::filesystem::path m_root;
};

// Wraps a neighbour discovery message in a tagged frame. The Ethernet source is HOST_MAC whatever
// the message itself says; a caller chooses only the IPv6 addresses and the destination MAC.
Bytes Nd(const CNdMessage& message, const CIpv6Address& from, const CIpv6Address& to, const CMacAddress& toMac) {
    Bytes body;
    message.Serialize(body);
    // Neighbour discovery demands a hop limit of 255, which shows that no router forwarded the
    // packet; with a lower one the receive checks would refuse the seed.
    return CFrame::Of(toMac, HOST_MAC, TAGGED, CIpv6Packet::Icmpv6(from, to, 255, std::move(body))).Serialize();
}

// The type must fit the family of the address, since the address alone decides between an IPv4 and
// an IPv6 packet. The 56 data bytes and the 8 of the ICMP header make the 64 that ping sends by
// default.
Bytes Echo(const AnyIpAddress& to, std::uint8_t type) {
    CIcmpEcho echo{type, 0, 0x1234, 1, Bytes(56, 0xA5)};
    if (const auto* v4 = std::get_if<CIpAddress>(&to)) {
        return CFrame::Of(BROADCAST, HOST_MAC, TAGGED, CIpv4Packet{0, 1, 64, HOST_IP, *v4, echo}).Serialize();
    }
    Bytes body;
    echo.Serialize(body);
    // An echo has no rule like neighbour discovery's 255, so an ordinary hop limit of 64 does.
    return CFrame::Of(BROADCAST, HOST_MAC, TAGGED,
                      CIpv6Packet::Icmpv6(HOST_IP6, std::get<CIpv6Address>(to), 64, std::move(body)))
        .Serialize();
}

// What the port asks the device: an ARP request, a solicitation and an echo request per gateway.
std::vector<Bytes> Requests(const AnyIpAddress& gateway) {
    // Both branches put the address resolution frame first and the echo request second, and
    // WriteFrames numbers its files in that order.
    if (const auto* v4 = std::get_if<CIpAddress>(&gateway)) {
        return {CFrame::Of(BROADCAST, HOST_MAC, TAGGED, CArpPacket::Request(HOST_MAC, HOST_IP, *v4)).Serialize(),
                Echo(gateway, CIcmpEcho::V4_REQUEST)};
    }
    const auto& v6 = std::get<CIpv6Address>(gateway);
    // A solicitation goes to the multicast group formed from the last 24 bits of the address and
    // to the MAC that belongs to that group: for 2001:db8::1 these are ff02::1:ff00:1 and
    // 33:33:ff:00:00:01.
    const CIpv6Address group = CNdMessage::SolicitedNodeAddress(v6);
    return {Nd(CNdMessage::Solicitation(v6, HOST_MAC), HOST_IP6, group, CNdMessage::MulticastMac(group)),
            Echo(gateway, CIcmpEcho::V6_REQUEST)};
}

// The frames the scripted device answers a request with: one per neighbour way of answering.
std::vector<Bytes> Answers(const Bytes& request) {
    // A copy for each request, so that its answers depend on the script alone and not on what
    // earlier requests changed, such as how far a lossy neighbour has counted.
    CDut dut = zel::fuzz::ScriptedDut();
    dut.Receive(request, 0);
    // A minute lies well past the longest delay in the fixture, 1500 ms, so an answer is not left
    // behind for being late.
    return dut.TakeDue(60000);
}

// A request for every neighbour address of the fixture device (10.0.0.1-9, 2001:db8::1-9, 0x20-0x23).
std::vector<AnyIpAddress> NeighbourAddresses() {
    std::vector<AnyIpAddress> addresses;
    // Each number gives an IPv4 and an IPv6 address, so ten numbers make twenty addresses, the two
    // families taking turns.
    for (std::uint8_t last : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x20}) {
        addresses.push_back(CIpAddress(CIpAddress::Bytes_t{10, 0, 0, last}));
        addresses.push_back(CIpv6Address(CIpv6Address::Bytes_t{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, last}));
    }
    return addresses;
}

void WriteFrames(const CorpusWriter& corpus) {
    int n = 0;
    for (const AnyIpAddress& address : NeighbourAddresses()) {
        for (const Bytes& request : Requests(address)) {
            const std::string name = "frame-" + std::to_string(n++);
            corpus.Write("fuzz_chassis_frames", name, {request});
            corpus.Write("fuzz_dut_receive", name, {request});
            const std::vector<Bytes> answers = Answers(request);
            // The frame parsers' target takes its whole input as one frame, so each answer needs a
            // file of its own there; the port's target splits its input and gets them all in one.
            for (std::size_t i = 0; i < answers.size(); ++i) {
                corpus.Write("fuzz_chassis_frames", name + "-answer-" + std::to_string(i), {answers[i]});
            }
            // A request nobody answers would otherwise leave an empty seed.
            if (!answers.empty()) corpus.Write("fuzz_port_receive", name + "-answers", answers);
        }
    }
    // Requests for the port's own addresses, which it answers, and an announcement of a gateway.
    const CMacAddress peer(CMacAddress::Bytes_t{0x02, 0x10, 0x92, 0x00, 0x02, 0x01});
    // This address lies apart from the device's neighbours and from the port's own interfaces at
    // 0x80 and 0x81.
    const CIpAddress peerIp(CIpAddress::Bytes_t{10, 0, 0, 0x40});
    corpus.Write("fuzz_port_receive", "asked",
                 {CFrame::Of(BROADCAST, peer, TAGGED, CArpPacket::Request(peer, peerIp, HOST_IP)).Serialize(),
                  Nd(CNdMessage::Solicitation(HOST_IP6, peer), HOST_IP6, CNdMessage::SolicitedNodeAddress(HOST_IP6),
                     CNdMessage::MulticastMac(CNdMessage::SolicitedNodeAddress(HOST_IP6))),
                  CFrame::Of(BROADCAST, peer, TAGGED, CArpPacket::Gratuitous(peer, CIpAddress(CIpAddress::Bytes_t{10, 0, 0, 1})))
                      .Serialize()});
}

// ---- requests, by the plug-in's writers

// Blocks of two unless a count is given.
IFSETUP_1_bll::NetworkInterface_t Head(std::uint32_t count) {
    IFSETUP_1_bll::NetworkInterface_t head;
    head.TotalCount = count;
    head.IfCountPerLowerIf = 1;
    head.EmulatedIf.IsRange = true;
    return head;
}

// An IP layer on address, stepping by one, its gateway address 1 of the same network.
template <typename Layer, typename Address>
Layer IpLayer(const Address& address, std::uint8_t prefixLength, std::uint32_t count) {
    // Serves both families through the size of the address: the last byte is at index 3 for IPv4
    // and at index 15 for IPv6.
    Layer ip;
    ip.NetworkInterface = Head(count);
    std::copy_n(address.Data(), address.Size(), ip.Address.address);
    ip.AddrStep.address[address.Size() - 1] = 1;
    ip.Gateway = ip.Address;
    ip.Gateway.address[address.Size() - 1] = 1;
    ip.PrefixLength = prefixLength;
    ip.EnableGatewayLearning = true;
    return ip;
}

IFSETUP_1_bll::NetworkInterfaceStack_t Stack(bool ipv6, std::uint32_t count = 2) {
    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    IFSETUP_1_bll::EthIIInterface_t eth;
    // The Ethernet, VLAN and IP layers all carry the same count, so that they describe one block
    // of equal size.
    eth.NetworkInterface = Head(count);
    std::copy_n(HOST_MAC.Data(), 6, eth.SourceMac.address);
    eth.SrcMacStep.address[5] = 1;
    std::fill_n(eth.SrcMacStepMask.address, 6, 0xFF);
    IFSETUP_1_bll::VlanInterface_t vlan;
    vlan.NetworkInterface = Head(count);
    vlan.VlanId = zel::fuzz::FIXTURE_VLAN;
    vlan.Tpid = CVlanTag::TPID_8021Q;
    if (ipv6) {
        stack.Ipv6InterfaceList.push_back(IpLayer<IFSETUP_1_bll::Ipv6Interface_t>(HOST_IP6, 64, count));
        stack.Ipv6InterfaceList.back().HopLimit = 255;
    } else {
        stack.Ipv4InterfaceList.push_back(IpLayer<IFSETUP_1_bll::Ipv4Interface_t>(HOST_IP, 24, count));
        stack.Ipv4InterfaceList.back().Ttl = 64;
    }
    // The layers are named from the top down: IP, then VLAN, then Ethernet.
    stack.ifDescriptors = {{ipv6 ? IFSETUP_1_bll::IFTYPE_IPV6 : IFSETUP_1_bll::IFTYPE_IPV4, 0},
                           {IFSETUP_1_bll::IFTYPE_VLAN, 0},
                           {IFSETUP_1_bll::IFTYPE_ETHII, 0}};
    stack.EthIIInterfaceList.push_back(eth);
    stack.VlanInterfaceList.push_back(vlan);
    return stack;
}

// A seed cannot read the reply that hands a handle out, so callers write the number in: they count
// on the stacks configured earlier in the conversation having got 1 and 2, in their order.
learning_1_bll::IfListEntry_t Target(std::uint32_t handle, bool ipv6) {
    learning_1_bll::IfListEntry_t entry;
    entry.ifHandle = handle;
    entry.targetAddress.kind = ipv6 ? learning_1_bll::TARGET_IPV6 : learning_1_bll::TARGET_IPV4;
    // Relies on FixtureGateways listing IPv4 first and IPv6 second.
    const AnyIpAddress gateway = zel::fuzz::FixtureGateways()[ipv6 ? 1 : 0];
    // Copies 4 or 16 bytes, as the address has; the kind set above tells a reader which of the two
    // it is.
    std::visit([&entry](const auto& ip) { std::copy_n(ip.Data(), ip.Size(), entry.targetAddress.address); }, gateway);
    return entry;
}

learning_1_bll::LearningConfig_t Config(bool cyclic = false) {
    learning_1_bll::LearningConfig_t config;
    // The values go in by position, so a member added or moved in either struct shifts those after
    // it. The retries, two at 100 ms, are what the endpoint target's settling time is measured by;
    // longer ones here would outlast a run.
    config.arpConfig = {1000, 16, cyclic, true, 2, 100, true, false, 0, true, true};
    config.ndConfig = {1000, 16, cyclic, true, 2, 100, 2, 100, true, false, 0, true};
    return config;
}

using Build = std::function<void(wynrpc::Message&)>;

// Each call starts from an empty message, so the same build can be run again for a variant without
// carrying members over.
Bytes Encoded(const Build& build) {
    wynrpc::Message message;
    build(message);
    return wynrpc::Encode(message);
}

using NamedRequests = std::vector<std::pair<std::string, Build>>;

// What the readers refuse: a member left over after the ones a request has.
Bytes WithMemberLeftOver(const Build& build) {
    return Encoded([&build](wynrpc::Message& m) {
        build(m);
        // Added after the build, so the request is complete and correct up to this one member.
        m.add_member(1, "leftOver", std::uint32_t{1});
    });
}

// Both targets can take a single request: one decodes its whole input as one message, the other
// finds no separator and sends one piece. A joined conversation suits only the endpoint.
void WriteRequest(const CorpusWriter& corpus, const std::string& name, const Bytes& request) {
    corpus.Write("fuzz_chassis_wire_readers", name, {request});
    corpus.Write("fuzz_endpoint_dispatch", name, {request});
}

// The request alone and refused, for both targets; the request.
Bytes WriteAloneAndRefused(const CorpusWriter& corpus, const std::string& name, const Build& build) {
    Bytes request = Encoded(build);
    WriteRequest(corpus, name, request);
    WriteRequest(corpus, name + "-refused", WithMemberLeftOver(build));
    // The accepted form is returned, so the refused variant never enters a conversation, where it
    // would stand in place of a step that later requests depend on.
    return request;
}

// Each request alone and refused, and all of them as one conversation of the endpoint.
void WriteConversation(const CorpusWriter& corpus, const std::string& name, const NamedRequests& requests) {
    std::vector<Bytes> conversation;
    for (const auto& [requestName, build] : requests) {
        conversation.push_back(WriteAloneAndRefused(corpus, requestName, build));
    }
    corpus.Write("fuzz_endpoint_dispatch", name, conversation);
}

void WriteRequests(const CorpusWriter& corpus) {
    // The order matters, as the endpoint keeps state between the requests of a run: interfaces
    // come before the learning that names handles 1 and 2, notifiers 8 and 9 are requested before
    // they are deleted, and the interfaces go last.
    WriteConversation(corpus, "learning-conversation", {
        {"config-interfaces", [](auto& m) { BuildLearningConfigInterfacesRequest(m, InterfaceStackList{Stack(false), Stack(true)}, true); }},
        {"set-learning-params", [](auto& m) { BuildSetLearningParamsRequest(m, Config(), true); }},
        {"start-learning",
         [](auto& m) { BuildStartLearningRequest(m, {}, {Target(1, false), Target(2, true)}, true, 7, 100, true); }},
        {"request-stats-notification", [](auto& m) { BuildRequestStatsNotificationRequest(m, 8, 100); }},
        {"get-learning-result", [](auto& m) { BuildGetLearningResultRequest(m, {}, {1, 2}, true); }},
        {"stop-learning", [](auto& m) { BuildStopLearningRequest(m, {}, {1, 2}, true); }},
        {"request-state-notification", [](auto& m) { BuildRequestStateNotificationRequest(m, {}, {1, 2}, 9, 100, true); }},
        {"delete-state-notifier", [](auto& m) { BuildDeleteStateNotifierRequest(m, 9); }},
        {"delete-stats-notifier", [](auto& m) { BuildDeleteStatsNotifierRequest(m, 8); }},
        {"reset-stats", [](auto& m) { BuildResetStatsRequest(m); }},
        {"update-interfaces", [](auto& m) { BuildLearningUpdateInterfacesRequest(m, {1}, InterfaceStackList{Stack(false)}, true); }},
        {"delete-interfaces", [](auto& m) { BuildLearningDeleteInterfacesRequest(m, {1, 2}, true); }},
    });
    // The interfaces come first because the pings name them. The endpoint's target lets 50 ms pass
    // after each request, so quit arrives 100 ms after exec-ping, while that ping still has its
    // second echo, due at 200 ms, ahead of it.
    WriteConversation(corpus, "ping-conversation", {
        {"port-config-interfaces", [](auto& m) { BuildPortInterfaceConfigInterfacesRequest(m, {Stack(false), Stack(true)}, true); }},
        {"map-if-block-index", [](auto& m) { BuildMapIfBlockIndexToIfNameRequest(m, {1, 2}, {1, 0}, true); }},
        {"exec-ping", [](auto& m) { BuildExecBgRequest(m, "ping -c 2 -i 0.2 -I eth1.100 10.0.0.1", true, 5); }},
        {"exec-ping6", [](auto& m) { BuildExecBgRequest(m, "ping6 -c 2 -I eth2.100:1 2001:db8::1", true, 6); }},
        {"quit", [](auto& m) { BuildQuitRequest(m, 1); }},
        {"port-delete-interfaces", [](auto& m) { BuildPortInterfaceDeleteInterfacesRequest(m, {1, 2}, true); }},
    });
    // A block as large as its count can say, each of its gateways to learn.
    WriteConversation(corpus, "largest-block-conversation", {
        {"config-largest-block", [](auto& m) { BuildLearningConfigInterfacesRequest(m, InterfaceStackList{Stack(false, 0xFFFFFFFF)}, true); }},
        {"set-cyclic-learning-params", [](auto& m) { BuildSetLearningParamsRequest(m, Config(true), true); }},
        {"start-learning-block", [](auto& m) { BuildStartLearningRequest(m, {}, {Target(1, false)}, false, 0, 0, true); }},
    });
    // Stands outside the conversations, so the returned bytes are not needed.
    WriteAloneAndRefused(corpus, "config-every-layer", [](auto& m) {
        BuildLearningConfigInterfacesRequest(m, InterfaceStackList{il_test::EveryLayerStack()}, true);
    });
    // Command lines the port's shell refuses, each after the interfaces they name.
    const Bytes interfaces =
        Encoded([](auto& m) { BuildPortInterfaceConfigInterfacesRequest(m, {Stack(false), Stack(true)}, true); });
    // Numbers the files by place in the list, exec-refused-0 to exec-refused-8, so a new command
    // is best added at the end.
    int n = 0;
    for (const char* command : {"ping -x 10.0.0.1", "ping -c", "ping -c 0 -I eth1.100 10.0.0.1", "ping -i 0.5x 10.0.0.1",
                                "ping -c 1 -I eth1.100 gateway", "ping6 -c 1 -I eth2 10.0.0.1", "ping -c 1 -I eth9 10.0.0.1",
                                "traceroute 10.0.0.1", "  "}) {
        const Bytes exec = Encoded([command](auto& m) { BuildExecBgRequest(m, command, true, 5); });
        // Each file carries its own interface request because a run starts with a new endpoint,
        // which has no interfaces; without it a command could be refused for its interface and not
        // for the mistake it is there to show.
        corpus.Write("fuzz_endpoint_dispatch", "exec-refused-" + std::to_string(n++), {interfaces, exec});
    }
}

// ---- replies, by the chassis's writers, for the plug-in's readers

void WriteReplies(const CorpusWriter& corpus) {
    namespace wire = ::chassis::il::wire;
    using State = wire::LearningState;
    const wire::MacBytes learned{0x02, 0x10, 0x92, 0x00, 0x01, 0x01};
    wire::TargetAddress source{wire::TargetKind::Ipv4, {10, 0, 0, 0x80}};
    wire::TargetAddress target{wire::TargetKind::Ipv4, {10, 0, 0, 1}};
    const wire::LearnedEntry entry{{source}, {target}, {learned}};
    // Some of these builds hold references to the locals above, so they must run before this
    // function returns, as the loop below sees to. The lists in the state notification and the
    // learning result run in parallel: 3 goes with the first state and its MAC or entry, 1 with
    // the second.
    const std::vector<std::pair<std::string, Build>> replies{
        {"il-handle-list", [](auto& m) { wire::WriteIlHandleListResponse(m, "learning_1.ConfigInterfaces", {1, 2}); }},
        {"stream-block-sizes", [](auto& m) { wire::WriteStartLearningResponse(m, {1, 4}); }},
        {"if-name-list", [](auto& m) { wire::WriteMapIfBlockIndexToIfNameResponse(m, {"eth1.100", "eth2.100:1"}); }},
        {"state-notification",
         [&](auto& m) { wire::WriteStateNotification(m, {7, {3}, {State::LearningMac}, {learned}, {1}, {State::Successful}, {learned}}); }},
        {"learning-result",
         [&](auto& m) { wire::WriteLearningResultResponse(m, {{3}, {State::Failure}, {entry}, {1}, {State::Successful}, {entry}}); }},
        {"stats-notification", [](auto& m) { wire::WriteStatsNotification(m, 8, {1, 2, 3, 4, 5, 6}, {}); }},
        {"exec-bg", [](auto& m) { wire::WriteExecBgResponse(m, 1); }},
        {"quit", [](auto& m) { wire::WriteQuitResponse(m, 0); }},
        {"output-notify", [](auto& m) { wire::WriteOutputNotify(m, 5, 1, "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=0 ms\n"); }},
        {"exit-notify", [](auto& m) { wire::WriteExitNotify(m, 5, 1, 0); }},
    };
    // One reply a file, without a separator.
    for (const auto& [name, build] : replies) corpus.Write("fuzz_il_readers", name, {Encoded(build)});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_chassis_corpus CORPUS_DIR\n";
        return 2;
    }
    // Files are added or replaced and none is removed, so seeds whose names are no longer written
    // stay until deleted by hand.
    const CorpusWriter corpus{std::filesystem::path(argv[1])};
    WriteFrames(corpus);
    WriteRequests(corpus);
    WriteReplies(corpus);
    return 0;
}
