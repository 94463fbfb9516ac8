/*
 * Checks the short head reader against the codec's own stream reader, on messages encoded by the
 * real encoder. The cases vary what stands before the head, which is where the short reader has to
 * find its way by lengths alone. The second test damages the same encodings by cutting them short
 * or changing a byte, and expects an exception each time.
 */
#include "support/RequestHead.h"

#include <ilwire/LearningReplyWriter.h>
#include <wynrpc/WireCodec.h>
#include <wynrpc/WireStream.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace wire = chassis::il::wire;
using zel::bench::ReadRequestHead;

// what labels the case in failure messages; write fills the message, and Encoded adds seqNo
// afterwards.
struct Case {
    std::string what;
    std::uint32_t seqNo;
    std::function<void(wynrpc::Message&)> write;
};

// One stream block and two interfaces, the second with state Failure and a zeroed MAC. Lists that
// describe the same items have equal lengths.
wire::StateNotification TwoResolvedItems() {
    wire::StateNotification state;
    state.bllAsyncNotifierId = 9;
    state.streamBlockIndexList = {4};
    state.streamBlockLearningStateList = {wire::LearningState::Successful};
    state.streamBlockLearnedMacList = {wire::MacBytes{0x02, 0, 0, 0, 0, 1}};
    state.ifHandleList = {1, 2};
    state.ifLearningStateList = {wire::LearningState::Successful, wire::LearningState::Failure};
    state.ifLearnedMacList = {wire::MacBytes{0x02, 0, 0, 0, 0, 2}, wire::MacBytes{}};
    return state;
}

// Without names, with names only, with names and tables; sequence numbers of one to four bytes.
const std::vector<Case> kCases = {
    {"empty", 0, [](wynrpc::Message& m) { m.set_request_name("learning_1.UpdateInterfaces"); }},
    {"named members", 0xFFFFFFFFu,
     [](wynrpc::Message& m) { wire::WriteIlHandleListResponse(m, "learning_1.ConfigInterfaces", {1, 2, 300}); }},
    {"tables", 0x01020304u, [](wynrpc::Message& m) { wire::WriteStateNotification(m, TwoResolvedItems()); }},
};

std::vector<std::uint8_t> Encoded(const Case& c) {
    wynrpc::Message message;
    c.write(message);
    message.get_header().set_seq_no(c.seqNo);
    return wynrpc::Encode(message);
}

TEST(RequestHeadTest, ReadsTheNameAndSequenceNumberTheFullReaderReads) {
    for (const Case& c : kCases) {
        const std::vector<std::uint8_t> bytes = Encoded(c);
        // The name is compared with the full reader's, the sequence number with the one that was
        // set. Both readers look into bytes, which must outlive them.
        const wynrpc::WireStream full(bytes);
        const zel::bench::RequestHead head = ReadRequestHead(bytes);
        EXPECT_EQ(head.name, full.request_name()) << c.what;
        EXPECT_EQ(head.seqNo, c.seqNo) << c.what;
    }
}

// Every cut before the end of the request name is refused, never read past.
TEST(RequestHeadTest, RefusesBytesThatEndBeforeTheHeadOrAreNoMessage) {
    for (const Case& c : kCases) {
        const std::vector<std::uint8_t> bytes = Encoded(c);
        const wynrpc::WireStream full(bytes);
        // The offset just past the name, found by pointer distance; this works because the full
        // reader's name is a view into bytes and not a copy.
        const std::size_t headEnd = static_cast<std::size_t>(full.request_name().data() + full.request_name().size() -
                                                             reinterpret_cast<const char*>(bytes.data()));
        // Stops before headEnd, since a cut exactly there leaves a complete head. If the name
        // ended at offset 40, sizes 0 to 39 would have to throw.
        for (std::size_t size = 0; size < headEnd; ++size) {
            // A vector of its own for each size, so that the reader is given no bytes beyond the
            // cut.
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_THROW(ReadRequestHead(cut), std::runtime_error) << c.what << " cut at " << size;
        }
        std::vector<std::uint8_t> otherMagic = bytes;
        otherMagic[0] ^= 0xFF;
        EXPECT_THROW(ReadRequestHead(otherMagic), std::runtime_error) << c.what;
        std::vector<std::uint8_t> otherVersion = bytes;
        // Place 4 is the version byte, right after the four magic bytes; flipping its bits always
        // gives a different version.
        otherVersion[4] ^= 0xFF;
        EXPECT_THROW(ReadRequestHead(otherVersion), std::runtime_error) << c.what;
    }
}

}  // namespace
