/*
 * Checks RoutineHelper::CreateArpNdStrmBlkOnRxPort, which makes a stream block on the receive port
 * from a user's block on the other side. A raw user block is judged by its headers: tables of
 * accepted and refused header sequences are built with AddHeader, and the result is compared as
 * frame text. A block bound by a traffic path takes another route, on which its headers do not
 * matter. The remaining tests cover null arguments, and on failure the receive port must hold no
 * new block.
 */
#include "ModRoutinesFixture.h"

#include <core/CIpv4If.h>

#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

using Fields = std::map<std::string, std::string>;

// These class names both create the headers and appear as the pdu attribute in the expected frame
// texts, so the two uses must stay equal.
const char* const kEthernet = "ethernet:EthernetII";
const char* const kIpv4 = "ipv4:IPv4";
const char* const kIpv6 = "ipv6:IPv6";
const char* const kWimax = "wimax:wimax";
const char* const kCustom = "custom:Custom";

// The two addresses differ so that the exchange is visible: 02:00:00:00:0a:01, the source here,
// must come out as dstMac in the expected texts.
const Fields kMacs{{"srcMac", "02:00:00:00:0a:01"}, {"dstMac", "02:00:00:00:0b:02"}};
const Fields kIpv4Addresses{{"sourceAddr", "10.1.1.5"}, {"destAddr", "10.2.2.7"}, {"gateway", "10.1.1.1"}};
const Fields kIpv6Addresses{{"sourceAddr", "2001:db8:1::5"}, {"destAddr", "2001:db8:2::7"},
                            {"gateway", "2001:db8:1::1"}};

class ArpNdRxStreamBlock : public ModRoutinesFixture {
protected:
    void SetUp() override {
        ModRoutinesFixture::SetUp();
        m_txPort = &MakePort("Tx");
        m_rxPort = &MakePort("Rx");
    }

public:
    // Makes the block on first use and returns the same one afterwards. A test that builds its own
    // blocks therefore has no extra block on the transmit port.
    l2l3::CStreamBlock& UserBlock() {
        if (!m_user) m_user = &MakeStreamBlock(*m_txPort, "User");
        return *m_user;
    }
    l2l3::CStreamBlock* Create() { return RoutineHelper::CreateArpNdStrmBlkOnRxPort(m_rxPort, &UserBlock()); }
    // Counts the blocks directly under the receive port, which is where a half-made block would
    // remain after a failure.
    std::size_t BlocksUnderRx() const {
        framework::ScriptableVec blocks;
        m_rxPort->GetObjects(blocks, l2l3::CStreamBlock::CLASS_ID);
        return blocks.size();
    }
    core::CPort& RxPort() { return *m_rxPort; }

private:
    core::CPort* m_txPort = nullptr;
    core::CPort* m_rxPort = nullptr;
    l2l3::CStreamBlock* m_user = nullptr;
};

// The user's MACs exchanged, its addresses as they are, nothing of its tags, WiMAX or later headers.
const char* const kIpv4FrameText =
    R"(<frame><config><pdus><pdu name="" pdu="ethernet:EthernetII"><dstMac>02:00:00:00:0a:01</dstMac>)"
    R"(<srcMac>02:00:00:00:0b:02</srcMac><etherType>88B5</etherType></pdu><pdu name="" pdu="ipv4:IPv4">)"
    R"(<destAddr>10.2.2.7</destAddr><sourceAddr>10.1.1.5</sourceAddr><gateway>10.1.1.1</gateway></pdu>)"
    R"(</pdus></config></frame>)";
// The fields stand in the order of the header class's property list, as ConfigOf walks it, and not
// in the order of the maps above. The name attribute is empty because ConfigOf leaves object names
// out.
const char* const kIpv6FrameText =
    R"(<frame><config><pdus><pdu name="" pdu="ethernet:EthernetII"><dstMac>02:00:00:00:0a:01</dstMac>)"
    R"(<srcMac>02:00:00:00:0b:02</srcMac><etherType>88B5</etherType></pdu><pdu name="" pdu="ipv6:IPv6">)"
    R"(<destAddr>2001:db8:2::7</destAddr><sourceAddr>2001:db8:1::5</sourceAddr><gateway>2001:db8:1::1</gateway>)"
    R"(</pdu></pdus></config></frame>)";

struct AcceptedCase {
    const char* name;
    // A plain function pointer, so the builders are lambdas without captures and get the test
    // passed in to reach AddHeader.
    void (*build)(ArpNdRxStreamBlock&, l2l3::CStreamBlock&);
    const char* frameText;
};

const AcceptedCase kAccepted[] = {
    {"IPv4 untagged",
     [](ArpNdRxStreamBlock& t, l2l3::CStreamBlock& user) {
         t.AddHeader(user, kEthernet, kMacs);
         t.AddHeader(user, kIpv4, kIpv4Addresses);
     },
     kIpv4FrameText},
    {"IPv6 untagged",
     [](ArpNdRxStreamBlock& t, l2l3::CStreamBlock& user) {
         t.AddHeader(user, kEthernet, kMacs);
         t.AddHeader(user, kIpv6, kIpv6Addresses);
     },
     kIpv6FrameText},
    {"IPv4 tagged",
     [](ArpNdRxStreamBlock& t, l2l3::CStreamBlock& user) {
         framework::CScriptable& ethernet = t.AddHeader(user, kEthernet, kMacs);
         // The inner call makes the vlans container under the Ethernet header and the outer call
         // puts the tag with id 300 into it. The expected text is the same as for the untagged
         // case, so the tag must not be carried over.
         t.AddHeader(t.AddHeader(ethernet, "vlans"), "Vlan", {{"id", "300"}});
         t.AddHeader(user, kIpv4, kIpv4Addresses);
     },
     kIpv4FrameText},
    {"IPv6 tagged behind WiMAX",
     [](ArpNdRxStreamBlock& t, l2l3::CStreamBlock& user) {
         t.AddHeader(user, kWimax);
         framework::CScriptable& ethernet = t.AddHeader(user, kEthernet, kMacs);
         t.AddHeader(t.AddHeader(ethernet, "vlans"), "Vlan", {{"id", "301"}});
         t.AddHeader(user, kIpv6, kIpv6Addresses);
     },
     kIpv6FrameText},
    {"IPv4 with a header after it",
     [](ArpNdRxStreamBlock& t, l2l3::CStreamBlock& user) {
         t.AddHeader(user, kEthernet, kMacs);
         t.AddHeader(user, kIpv4, kIpv4Addresses);
         t.AddHeader(user, kCustom, {{"pattern", "0011"}});
     },
     kIpv4FrameText},
};

TEST_F(ArpNdRxStreamBlock, ARawUserBlockGivesEthernetAndIpWithTheMacsExchangedAndTheAddressesAsTheyAre) {
    for (const AcceptedCase& c : kAccepted) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh block under the project, so headers of one case cannot reach the
        // next and the receive port holds only what the routine makes.
        l2l3::CStreamBlock& user = MakeStreamBlock(Project(), std::string("User ") + c.name);
        c.build(*this, user);
        // Taken before the call, to show that the exchange of MACs is done on the new block and
        // not on the user's.
        const std::string userFrame = FrameTextOf(user);

        l2l3::CStreamBlock* made = RoutineHelper::CreateArpNdStrmBlkOnRxPort(&RxPort(), &user);

        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetParent(), &RxPort());
        EXPECT_EQ(FrameTextOf(*made), c.frameText);
        EXPECT_EQ(FrameTextOf(user), userFrame) << "the user's block is left as it was";
        EXPECT_EQ(Lines(kDevLog, LOG_DEBUG), std::vector<std::string>{"CreateArpNdStrmBlkOnRxPort"});
        // The check above expects exactly one debug line, so the line of this case must be gone
        // before the next one runs.
        ClearLog();
    }
}

TEST_F(ArpNdRxStreamBlock, ABoundUserBlockGivesTheBlockAsTheHostMakesItWithoutReadingItsHeaders) {
    // The transmit port is private to the fixture, so it is reached as the parent of the user's
    // block, which this call also creates.
    core::CPort& txPort = *dynamic_cast<core::CPort*>(UserBlock().GetParent());
    auto& source = Make<core::CIpv4If>(&MakeDevice(txPort, "Source"), "IPv4 source");
    auto& destination = Make<core::CIpv4If>(&MakeDevice(RxPort(), "Destination"), "IPv4 destination");
    UserBlock().AddTrafficPath(source, destination);
    // A custom header in first place is refused for a raw block, as the table below shows. Success
    // here therefore means that the traffic path decides before the headers are looked at.
    AddHeader(UserBlock(), kCustom);

    l2l3::CStreamBlock* made = Create();

    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), &RxPort());
    EXPECT_TRUE(made->GetPdus().empty());
    EXPECT_TRUE(Lines(kDevLog, LOG_ERROR).empty());
}

struct RefusedCase {
    const char* name;
    std::vector<const char*> headers;
};

// IP has to come directly after Ethernet II. In the third case an IPv4 header is present, but the
// custom header between them is enough for a refusal. WiMAX may lead only if Ethernet II and IP
// follow it.
const RefusedCase kRefused[] = {
    {"no header", {}},
    {"Ethernet II alone", {kEthernet}},
    {"Ethernet II then another header", {kEthernet, kCustom, kIpv4}},
    {"WiMAX without Ethernet II", {kWimax, kIpv4}},
    {"WiMAX and Ethernet II without IP", {kWimax, kEthernet, kCustom}},
    {"IP first", {kIpv6, kEthernet}},
    {"another first header", {kCustom, kEthernet, kIpv4}},
};

TEST_F(ArpNdRxStreamBlock, AnotherStartOfHeadersFailsOnBothLoggersAndLeavesNoHalfMadeBlock) {
    // The message names the block, so these cases use the shared block called User.
    const std::string text =
        "CreateArpNdStrmBlkOnRxPort: stream block User does not start with an Ethernet II header and an IPv4 or "
        "IPv6 header\n";
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        // The same block serves all the cases, so the headers of the previous case are deleted
        // before the new sequence is added in table order.
        for (framework::CScriptable* header : UserBlock().GetPdus()) header->MarkDelete();
        for (const char* header : c.headers) AddHeader(UserBlock(), header);
        ClearLog();

        ExpectRunTimeError([&] { Create(); }, text);

        // Blocks left by an earlier case would add up here, so the count must return to zero after
        // each refusal.
        EXPECT_EQ(BlocksUnderRx(), 0u) << "the block made for it is deleted";
        EXPECT_EQ(Lines(kDevLog, LOG_ERROR), std::vector<std::string>{text});
        EXPECT_EQ(Lines(kUserLog, LOG_ERROR), std::vector<std::string>{text});
    }
}

TEST_F(ArpNdRxStreamBlock, AMissingPortOrUserBlockFailsWithTheRoutinesText) {
    // Each call has one null argument and one valid one, so the text shows which of the two was
    // rejected.
    ExpectRunTimeError([&] { RoutineHelper::CreateArpNdStrmBlkOnRxPort(nullptr, &UserBlock()); },
                       "arp:Validate on CreateArpNdStrmBlkOnRxPort: rxPort object is NULL");
    ExpectRunTimeError([&] { RoutineHelper::CreateArpNdStrmBlkOnRxPort(&RxPort(), nullptr); },
                       "arp:Validate on CreateArpNdStrmBlkOnRxPort: streamBlock object is NULL");
    EXPECT_EQ(BlocksUnderRx(), 0u);
}

}  // namespace
}  // namespace zel::arp::test
