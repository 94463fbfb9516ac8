/*
 * Checks the comparison of stream block counters with the number of frames that should have been
 * sent. Each block should count its flows times the frame count, in its transmit result and in
 * every receive result below it. Mismatches are logged as warnings while checking goes on, and one
 * error at the end names the failed blocks; a result with a foreign block index raises at once.
 * The tests build blocks and results by hand and compare the complete list of log lines.
 */
#include "VerifyFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using StreamBlockSet = CLearningCommandHelper::StreamBlockSet;

// The expected texts end in a line break because they are compared as whole lines, including that
// break.
const std::string kTxCounter =
    "L2 learning:Validate: L2 verification failed for incorrect Tx counter of stream block\n";
const std::string kRxCounter =
    "L2 learning:Validate: L2 verification failed for incorrect Rx counter of stream block\n";
const std::string kBlock7Failed = "L2 learning:Validate: L2 verification failed for stream blocks Block 7\n";

class CounterVerification : public VerifyFixture {
protected:
    // The ports are made here and not in a constructor, since they need the project that the base
    // set-up prepares.
    void SetUp() override {
        VerifyFixture::SetUp();
        m_sender = &MakeTrafficPort("Port A", "//1/1/1");
        m_receiver = &MakeTrafficPort("Port B", "//1/1/2");
    }

    // The index becomes part of the block's name, as in "Block 7", and results added for the block
    // must carry the same index to be accepted.
    l2l3::CStreamBlock& Block(std::uint32_t flows, std::uint32_t index) {
        return MakeCountedBlock(*m_sender, flows, index);
    }
    // One transmit result of the block, received once on the receiving port.
    void Count(l2l3::CStreamBlock& block, std::uint32_t blockId, std::uint64_t sent, std::uint64_t received) {
        AddReceived(AddSent(block, blockId, sent), *m_receiver, received);
    }

    core::CPort* m_sender = nullptr;
    core::CPort* m_receiver = nullptr;
};

TEST_F(CounterVerification, MatchingCountersPassQuietlyAndEachMismatchIsNamed) {
    struct Case {
        const char* name;
        std::uint32_t flows;
        std::uint32_t frameCount;
        std::optional<std::uint64_t> sent;  // no transmit results when empty
        std::vector<std::uint64_t> received;
        std::vector<std::string> warnings;
    };
    // With 3 flows and 10 frames, 30 is expected on both sides. Received frames are compared with
    // that product and not with the sent count, so 29 sent with 30 received gives the transmit
    // warning alone. 65536 * 65536 is 4294967296, which wraps to 0 in 32 bits; counters of 0 must
    // therefore fail and the full product must pass.
    const Case cases[] = {
        {"every counter matches", 3, 10, 30, {30, 30}, {}},
        {"tx short", 3, 10, 29, {30, 30}, {kTxCounter}},
        {"rx short on one port", 3, 10, 30, {30, 29}, {kRxCounter}},
        {"rx wrong on both ports", 3, 10, 30, {0, 31}, {kRxCounter, kRxCounter}},
        {"no transmit results", 3, 10, std::nullopt, {}, {
             "Error: L2 learning:Validate: L2 verification failed for null Tx stream block result\n"}},
        {"no receive results", 3, 10, 30, {}, {
             "L2 learning:Validate: L2 verification failed for null Rx stream block result\n"}},
        {"a product past 32 bits is compared whole", 65536, 65536, 4294967296, {4294967296}, {}},
        {"the product wrapped to 32 bits is a mismatch", 65536, 65536, 0, {0}, {kTxCounter, kRxCounter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l2l3::CStreamBlock& block = Block(c.flows, 7);
        // Receive results hang below a transmit result, so without one there is nothing to attach
        // them to.
        if (c.sent) {
            l2l3::CTxStreamBlockResults& sent = AddSent(block, 7, *c.sent);
            for (std::uint64_t frames : c.received) AddReceived(sent, MakeTrafficPort("Port C", "//1/1/3"), frames);
        }
        // Beside it, a block of one flow that counted exactly its own share.
        l2l3::CStreamBlock& single = Block(1, 8);
        Count(single, 8, c.frameCount, c.frameCount);
        Logged().Clear();

        // A null entry of the set is passed over.
        const auto verify = [&] {
            CounterChecks::VerificationOnStreamBlockCounter(StreamBlockSet{nullptr, &block, &single}, c.frameCount,
                                                            10000);
        };

        if (c.warnings.empty()) {
            EXPECT_NO_THROW(verify());
            EXPECT_TRUE(DevLines(LOG_ERROR).empty());
        } else {
            ExpectRunTimeError(verify, kBlock7Failed);
            EXPECT_EQ(DevLines(LOG_ERROR), std::vector<std::string>{"Error: " + kBlock7Failed});
        }
        // Compares the whole list, so an extra warning, a missing one or a different order fails.
        // The block of one flow must add none.
        EXPECT_EQ(DevLines(LOG_WARN), c.warnings);
    }
}

// With 10 frames, Block 3 expects 20 and has 19 on both sides, giving a transmit and a receive
// warning. Block 4 matches. Block 5 expects 10, sent 10 and received 7, giving one receive
// warning. The set is written in another order than the names in the error.
TEST_F(CounterVerification, EveryBlockIsCheckedAndTheFailureNamesEachBlockThatFailedInHandleOrder) {
    l2l3::CStreamBlock& shortOfFrames = Block(2, 3);
    l2l3::CStreamBlock& exact = Block(2, 4);
    l2l3::CStreamBlock& lostOnReceive = Block(1, 5);
    Count(shortOfFrames, 3, 19, 19);
    Count(exact, 4, 20, 20);
    Count(lostOnReceive, 5, 10, 7);
    const std::string text = "L2 learning:Validate: L2 verification failed for stream blocks Block 3, Block 5\n";

    ExpectRunTimeError(
        [&] {
            CounterChecks::VerificationOnStreamBlockCounter(StreamBlockSet{&lostOnReceive, &exact, &shortOfFrames},
                                                            10, 10000);
        },
        text);

    EXPECT_EQ(DevLines(LOG_ERROR), std::vector<std::string>{"Error: " + text});
    EXPECT_EQ(DevLines(LOG_WARN), (std::vector<std::string>{kTxCounter, kRxCounter, kRxCounter}));
}

// Block 4 expects 20: its first result, with 19 sent, leaves one warning, and its second carries
// index 9 and raises. Block 5 has zero counters that would add two more warnings if it were still
// compared, so their absence shows that checking stopped. The closing error that names failed
// blocks is not written either.
TEST_F(CounterVerification, AResultOfAnotherBlockIndexRaisesAndNothingFurtherIsCompared) {
    l2l3::CStreamBlock& first = Block(2, 4);
    l2l3::CStreamBlock& later = Block(2, 5);
    Count(first, 4, 19, 20);
    Count(first, 9, 20, 0);
    Count(later, 5, 0, 0);
    const std::string text = "L2 learning:Validate: L2 verification failed for incorrect stream block index\n";

    ExpectRunTimeError(
        [&] { CounterChecks::VerificationOnStreamBlockCounter(StreamBlockSet{&later, &first}, 10, 10000); }, text);

    EXPECT_EQ(DevLines(LOG_ERROR), std::vector<std::string>{"Error: " + text});
    EXPECT_EQ(DevLines(LOG_WARN), std::vector<std::string>{kTxCounter});
}

}  // namespace
}  // namespace zel::arp::test
