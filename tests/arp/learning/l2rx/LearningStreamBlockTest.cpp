/*
 * Checks how a learning block is built under a receive port from a user's stream block. A raw
 * block gives its Ethernet header with the addresses swapped, with its VLAN headers if asked for,
 * while a bound block gives an empty one that the caller binds. A frame that cannot be used, or a
 * copy that fails half-way, has to throw without leaving a block behind. Expected headers are
 * compared as the single text the fixture writes, so a difference in any printed field shows. The
 * tests also cover missing objects and the settings copied from the user's block.
 */
#include "RxLearningFixture.h"

#include <framework/CZelRunTimeError.h>

#include <functional>

namespace zel::arp::test {
namespace {

using LearningStreamBlock = RxLearningFixture;

// The text is shared: the creation throws it for a frame it cannot use, and VlanEncapListr for a
// missing block or header. The newline at the end is part of the message compared.
const std::string kUnrecognised =
    "L2 Learning: Validate on CreateL2LearningStrmBlkOnRxPort : Can not recognize this stream type\n";

// A raw user block's frame and what the learning block's headers are made of it.
struct RawCase {
    const char* name;
    // Adds the headers to an empty user block. The order of the calls matters, since the leading
    // headers decide whether the frame is recognised.
    std::function<void(l2l3::CStreamBlock&)> frame;
    bool copyEncap;
    std::string headers;
};

// The two tags differ in each of their four fields, so a copy that swapped the tags or mixed up
// their values would show in the text.
void TwoVlans(framework::CScriptable& ethernet) {
    framework::CScriptable& vlans = RxLearningFixture::AddPdu(ethernet, "vlans", "tags");
    RxLearningFixture::AddPdu(vlans, "Vlan", "outer", {{"id", "100"}, {"type", "88A8"}, {"pri", "5"}, {"cfi", "1"}});
    RxLearningFixture::AddPdu(vlans, "Vlan", "inner", {{"id", "200"}, {"type", "8100"}, {"pri", "3"}, {"cfi", "0"}});
}

// A VLAN container whose second child is no VLAN header: copying it fails half-way.
void TagAndNotATag(framework::CScriptable& ethernet) {
    // The proper tag comes first so that one header can be copied before the second one fails,
    // which leaves partial work to undo.
    framework::CScriptable& vlans = RxLearningFixture::AddPdu(ethernet, "vlans", "tags");
    RxLearningFixture::AddPdu(vlans, "Vlan", "outer");
    RxLearningFixture::AddPdu(vlans, "custom:Custom", "not a tag");
}

TEST_F(LearningStreamBlock, ARawBlockGivesItsEthernetHeaderSwappedUnderTheReceivePort) {
    // Only the Ethernet header is taken over: the IPv4 and WiMAX headers do not appear in the
    // results. The user's source becomes the destination and the other way round, and an empty
    // address is replaced by a default. AddEthernet sets no etherType, so the value shown is not
    // one given by a case.
    const std::vector<RawCase> cases = {
        {"Ethernet II and IPv4",
         [](l2l3::CStreamBlock& block) {
             AddEthernet(block, "02:10:92:00:00:0a", "02:10:92:00:00:0b");
             AddPdu(block, "ipv4:IPv4", "ip_1");
         },
         false, "eth1 ethernet:EthernetII dstMac=02:10:92:00:00:0a srcMac=02:10:92:00:00:0b etherType=88B5"},
        {"WiMAX before Ethernet II",
         [](l2l3::CStreamBlock& block) {
             AddPdu(block, "wimax:wimax", "wimax1");
             AddEthernet(block, "02:10:92:00:00:0a", "02:10:92:00:00:0b");
         },
         false, "eth1 ethernet:EthernetII dstMac=02:10:92:00:00:0a srcMac=02:10:92:00:00:0b etherType=88B5"},
        {"empty addresses take the defaults",
         [](l2l3::CStreamBlock& block) { AddEthernet(block, "", ""); }, false,
         "eth1 ethernet:EthernetII dstMac=02:10:92:00:00:02 srcMac=00:00:01:00:00:01 etherType=88B5"},
        {"tagged, VLANs copied",
         [](l2l3::CStreamBlock& block) { TwoVlans(AddEthernet(block, "02:10:92:00:00:0a", "02:10:92:00:00:0b")); },
         true,
         "eth1 ethernet:EthernetII dstMac=02:10:92:00:00:0a srcMac=02:10:92:00:00:0b etherType=88B5 "
         "[tags vlans [outer Vlan id=100 type=88A8 pri=5 cfi=1 | inner Vlan id=200 type=8100 pri=3 cfi=0]]"},
        {"tagged, VLANs not copied",
         [](l2l3::CStreamBlock& block) { TwoVlans(AddEthernet(block, "02:10:92:00:00:0a", "02:10:92:00:00:0b")); },
         false, "eth1 ethernet:EthernetII dstMac=02:10:92:00:00:0a srcMac=02:10:92:00:00:0b etherType=88B5"},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        l2l3::CStreamBlock& user = AddUserBlock();
        c.frame(user);
        // Taken before the call, to show below that building the learning block did not change the
        // user's headers.
        const std::string userHeaders = Headers(user);
        l2l3::CStreamBlock* learning = Learning::CreateL2LearningStrmBlkOnRxPort(&RxPort(), &user, c.copyEncap);
        ASSERT_NE(learning, nullptr);
        EXPECT_EQ(learning->GetParent(), &RxPort());
        EXPECT_EQ(Headers(*learning), c.headers);
        EXPECT_EQ(Headers(user), userHeaders) << "the user's block is only read";
        // Drops this case's learning block so that blocks do not pile up under the receive port
        // from case to case.
        learning->MarkDelete();
    }
}

// Asking for the encapsulation of a block without VLAN headers is not a failure: no exception is
// thrown, an error is logged and the block is built without tags.
TEST_F(LearningStreamBlock, AnUntaggedBlockWithCopiedEncapsulationIsLoggedAndBuiltPlain) {
    l2l3::CStreamBlock& user = AddUserBlock();
    AddEthernet(user, "02:10:92:00:00:0a", "02:10:92:00:00:0b");
    l2l3::CStreamBlock* learning = Learning::CreateL2LearningStrmBlkOnRxPort(&RxPort(), &user, true);
    EXPECT_EQ(Headers(*learning),
              "eth1 ethernet:EthernetII dstMac=02:10:92:00:00:0a srcMac=02:10:92:00:00:0b etherType=88B5");
    // The handle in the message is that of the user's block, not of the learning block, so the
    // line leads to the block that has no tags.
    const std::string line = "L2 Learning - streamblock is non-vlan while EncapOption is USE_TX_ENCAP - skip vlan "
                             "config for Rx L2 Learning, hndl: " +
                             std::to_string(user.GetObjectHandle());
    EXPECT_TRUE(Log().Contains(kDevLog, framework::LOG_ERROR, line));
    EXPECT_TRUE(Log().Contains(kUserLog, framework::LOG_ERROR, line));
    EXPECT_TRUE(Log().Contains(kDevLog, framework::LOG_DEBUG, "CreateL2LearningStrmBlkOnRxPort"));
    // The creation hands VLAN copying to VlanEncapListr, whose trace is expected even though there
    // turns out to be nothing to copy.
    EXPECT_TRUE(Log().Contains(kDevLog, framework::LOG_DEBUG, "VlanEncapListr"));
}

// The user block has both an Ethernet header and a traffic path, and the path decides: no header
// is copied, even with the encapsulation asked for.
TEST_F(LearningStreamBlock, ABoundBlockGivesAnEmptyBlockForItsCallerToBind) {
    const auto endpoint = [&](core::CPort& port, const char* address, const char* mac) -> core::CIpv4If& {
        return Builder().AddIpv4Stack(Builder().AddDevice(port), common::CIpAddress(address),
                                      common::CIpAddress("10.0.0.254"), common::CMacAddress(mac));
    };
    l2l3::CStreamBlock& user = AddUserBlock();
    AddEthernet(user, "02:10:92:00:00:0a", "02:10:92:00:00:0b");
    user.AddTrafficPath(endpoint(TxPort(), "10.0.0.1", "02:10:92:00:00:0a"),
                        endpoint(RxPort(), "10.0.0.2", "02:10:92:00:00:0b"));
    l2l3::CStreamBlock* learning = Learning::CreateL2LearningStrmBlkOnRxPort(&RxPort(), &user, true);
    EXPECT_EQ(learning->GetParent(), &RxPort());
    EXPECT_EQ(Headers(*learning), "");
    // The new block has no endpoints yet. Setting the bindings in the reverse direction is left to
    // the caller, which can gather several user blocks into one learning block.
    EXPECT_FALSE(learning->IsBound());
    EXPECT_TRUE(learning->GetTrafficPaths().empty());
}

TEST_F(LearningStreamBlock, AnUnrecognisedFrameFailsAndLeavesNoBlockUnderThePort) {
    // A raw frame has to start with Ethernet II, or with WiMAX followed directly by Ethernet II.
    // An Ethernet header that comes after IPv4 does not count.
    const std::vector<std::pair<const char*, std::function<void(l2l3::CStreamBlock&)>>> frames = {
        {"no header", [](l2l3::CStreamBlock&) {}},
        {"IPv4 first",
         [](l2l3::CStreamBlock& block) {
             AddPdu(block, "ipv4:IPv4", "ip_1");
             AddEthernet(block, "02:10:92:00:00:0a", "02:10:92:00:00:0b");
         }},
        {"WiMAX alone", [](l2l3::CStreamBlock& block) { AddPdu(block, "wimax:wimax", "wimax1"); }},
        {"WiMAX then IPv4",
         [](l2l3::CStreamBlock& block) {
             AddPdu(block, "wimax:wimax", "wimax1");
             AddPdu(block, "ipv4:IPv4", "ip_1");
         }},
    };
    for (const auto& [name, frame] : frames) {
        SCOPED_TRACE(name);
        // Each case expects the same message, so without clearing the log a line from an earlier
        // case could satisfy the checks of a later one.
        Log().Clear();
        l2l3::CStreamBlock& user = AddUserBlock();
        frame(user);
        try {
            Learning::CreateL2LearningStrmBlkOnRxPort(&RxPort(), &user, false);
            ADD_FAILURE() << "no error";
        } catch (const framework::CZelRunTimeError& error) {
            // The expected text is a std::string, so EXPECT_EQ compares contents here and not
            // pointers.
            EXPECT_EQ(error.what(), kUnrecognised);
            EXPECT_TRUE(error.IsForUser());
        }
        // No other block is ever put under the receive port in this test, so 0 shows that a block
        // begun before the error was removed again.
        EXPECT_EQ(StreamBlocksUnder(RxPort()), 0u);
        EXPECT_TRUE(Log().Contains(kDevLog, framework::LOG_ERROR, kUnrecognised));
        EXPECT_TRUE(Log().Contains(kUserLog, framework::LOG_ERROR, kUnrecognised));
    }
}

// The frame itself is recognised, so the failure comes later than in the previous test, while the
// tags are being copied. The block under construction still has to be removed.
TEST_F(LearningStreamBlock, AFailureWhileCopyingVlanHeadersLeavesNoBlockUnderThePort) {
    l2l3::CStreamBlock& user = AddUserBlock();
    TagAndNotATag(AddEthernet(user, "02:10:92:00:00:0a", "02:10:92:00:00:0b"));
    EXPECT_THROW(Learning::CreateL2LearningStrmBlkOnRxPort(&RxPort(), &user, true), framework::CZelRunTimeError);
    EXPECT_EQ(StreamBlocksUnder(RxPort()), 0u);
}

// Here the learning block belongs to the caller, so it has to survive the failure. Its header must
// be as before, without the first tag that could be copied.
TEST_F(LearningStreamBlock, AFailedVlanCopyIntoAGivenBlockLeavesItsHeaderAsItWas) {
    l2l3::CStreamBlock& user = AddUserBlock();
    TagAndNotATag(AddEthernet(user, "02:10:92:00:00:0a", "02:10:92:00:00:0b"));
    l2l3::CStreamBlock& learning = Builder().AddStreamBlock(RxPort());
    AddEthernet(learning, "02:10:92:00:00:0b", "02:10:92:00:00:0a");
    const std::string before = Headers(learning);
    EXPECT_THROW(Learning::VlanEncapListr(&learning, &user), framework::CZelRunTimeError);
    EXPECT_EQ(Headers(learning), before);
}

TEST_F(LearningStreamBlock, MissingObjectsAreClearErrors) {
    l2l3::CStreamBlock& user = AddUserBlock();
    AddEthernet(user, "02:10:92:00:00:0a", "02:10:92:00:00:0b");
    l2l3::CStreamBlock& headerless = Builder().AddStreamBlock(RxPort());
    // The argument order is not the same throughout: VlanEncapListr and
    // SetCreatedStreamBlockSameToOriginal take the learning block first, while
    // CopyAndApplyModifierOnNewL2StrmBlk takes the user's block first. Each call leaves out one
    // object, or gives a block without the header that is needed.
    const std::vector<std::pair<std::function<void()>, std::string>> calls = {
        {[&] { Learning::CreateL2LearningStrmBlkOnRxPort(nullptr, &user, false); },
         "L2 Learning: Validate on CreateL2LearningStrmBlkOnRxPort : port or streamBlock object is NULL\n"},
        {[&] { Learning::CreateL2LearningStrmBlkOnRxPort(&RxPort(), nullptr, false); },
         "L2 Learning: Validate on CreateL2LearningStrmBlkOnRxPort : port or streamBlock object is NULL\n"},
        {[&] { Learning::VlanEncapListr(nullptr, &user); }, kUnrecognised},
        {[&] { Learning::VlanEncapListr(&headerless, &user); }, kUnrecognised},
        {[&] { Learning::VlanEncapListr(&user, &headerless); }, kUnrecognised},
        {[&] { Learning::SetCreatedStreamBlockSameToOriginal(nullptr, &user); },
         "L2 Learning: Validate on SetCreatedStreamBlockSameToOriginal : streamBlock object is NULL\n"},
        {[&] { Learning::SetCreatedStreamBlockSameToOriginal(&headerless, nullptr); },
         "L2 Learning: Validate on SetCreatedStreamBlockSameToOriginal : streamBlock object is NULL\n"},
        {[&] { Learning::CopyAndApplyModifierOnNewL2StrmBlk(nullptr, &headerless, false); },
         "L2 Learning: Validate on CopyAndApplyModifierOnNewL2StrmBlk : streamBlock object is NULL\n"},
        {[&] { Learning::CopyAndApplyModifierOnNewL2StrmBlk(&user, nullptr, false); },
         "L2 Learning: Validate on CopyAndApplyModifierOnNewL2StrmBlk : streamBlock object is NULL\n"},
    };
    for (const auto& [call, text] : calls) {
        SCOPED_TRACE(text);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_EQ(error.what(), text);
        }
    }
    EXPECT_EQ(StreamBlocksUnder(RxPort()), 1u) << "only the headerless block made here";
    // One of the calls passes this block as the target of the VLAN copy, so its header is checked
    // to be unchanged after the error.
    EXPECT_EQ(Headers(user),
              "eth1 ethernet:EthernetII dstMac=02:10:92:00:00:0b srcMac=02:10:92:00:00:0a etherType=88B5");
}

// The settings copied are the three generation flags and the frame-length mode with its fixed,
// minimum, maximum and step lengths.
TEST_F(LearningStreamBlock, TheEightGenerationAndFrameLengthSettingsAreCopied) {
    l2l3::CStreamBlock& user = AddUserBlock();
    user.SetEnableStreamOnlyGeneration(false);
    user.SetEnableTxPortSendingTrafficToSelf(true);
    user.SetInsertSig(false);
    user.SetFrameLengthMode(l2l3::CStreamBlock::FRAME_LENGTH_INCR);
    user.SetFixedFrameLength(1500);
    user.SetMinFrameLength(64);
    user.SetMaxFrameLength(9000);
    user.SetStepFrameLength(4);
    // The burst size and the load unit are set on the user's block only to show that they are not
    // carried over: the learning block is expected to keep 1 and percent of line rate.
    user.SetBurstSize(7);
    user.SetLoadUnit(l2l3::CStreamBlock::LOAD_FRAMES_PER_SECOND);
    l2l3::CStreamBlock& learning = Builder().AddStreamBlock(RxPort());
    Learning::SetCreatedStreamBlockSameToOriginal(&learning, &user);
    EXPECT_FALSE(learning.GetEnableStreamOnlyGeneration());
    EXPECT_TRUE(learning.GetEnableTxPortSendingTrafficToSelf());
    EXPECT_FALSE(learning.GetInsertSig());
    EXPECT_EQ(learning.GetFrameLengthMode(), l2l3::CStreamBlock::FRAME_LENGTH_INCR);
    EXPECT_EQ(learning.GetFixedFrameLength(), 1500);
    EXPECT_EQ(learning.GetMinFrameLength(), 64);
    EXPECT_EQ(learning.GetMaxFrameLength(), 9000);
    EXPECT_EQ(learning.GetStepFrameLength(), 4);
    EXPECT_EQ(learning.GetBurstSize(), 1) << "the burst is the learning set-up's, not copied";
    EXPECT_EQ(learning.GetLoadUnit(), l2l3::CStreamBlock::LOAD_PERCENT_LINE_RATE);
}

}  // namespace
}  // namespace zel::arp::test
