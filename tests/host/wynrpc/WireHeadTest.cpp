// The head of a request read without decoding it: the name and sequence number the full reader reads, and
// every cut or foreign message refused, never read past.
#include <wynrpc/wynrpc.h>
#include <wynrpc/WireHead.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace wynrpc;

namespace {

// The nullptr ends the table, since the struct is given only this pointer and no count. Members
// are then added by index: 0 is ifType, 1 is indexInList.
const char* const PAIR_NAMES[] = {"ifType", "indexInList", nullptr};

struct Case {
    std::string what;
    std::uint32_t seqNo;
    std::function<void(Message&)> write;
};

// Without names, with names only, with names and tables; sequence numbers of one to four bytes.
const std::vector<Case> kCases = {
    {"empty", 0, [](Message&) {}},
    {"named members", 0xFFFFFFFFu,
     [](Message& m) {
         m.add_member(1, "ilHandles", std::uint32_t{300});
         m.add_member(2, "state", "Successful");
     }},
    {"tables", 0x01020304u,
     [](Message& m) {
         auto* pairs = new Rv_array();
         for (std::uint32_t i = 0; i < 3; ++i) {
             // Each pair passes to the array and the array to the message, so nothing here is
             // deleted.
             auto* pair = new Rv_prenamed_struct(PAIR_NAMES);
             pair->add_member(0, "VLAN");
             pair->add_member(1, i);
             pairs->add_member_and_own(pair);
         }
         m.add_member_and_own(1, "pairs", pairs);
     }},
};

std::vector<std::uint8_t> Encoded(const Case& c) {
    Message message;
    message.set_request_name("learning_1.UpdateInterfaces");
    c.write(message);
    // Set last and from the case, so that the expected number is known without reading it back
    // from the bytes.
    message.get_header().set_seq_no(c.seqNo);
    return Encode(message);
}

TEST(WireHeadTest, ReadsTheNameAndSequenceNumberTheFullReaderReads) {
    for (const Case& c : kCases) {
        const std::vector<std::uint8_t> bytes = Encoded(c);
        const WireStream full(bytes);
        const WireHead head = ReadWireHead(bytes);
        EXPECT_EQ(head.request_name, full.request_name()) << c.what;
        EXPECT_EQ(head.seq_no, c.seqNo) << c.what;
    }
}

TEST(WireHeadTest, RefusesBytesThatEndBeforeTheHeadOrAreNoMessage) {
    for (const Case& c : kCases) {
        const std::vector<std::uint8_t> bytes = Encoded(c);
        const WireStream full(bytes);
        // The full reader's name is a view into bytes, so subtracting the start of the buffer
        // gives the offset just past the name's last character. With this 27-character name
        // starting at offset n, headEnd is n + 27, and the loop tries lengths 0 to n + 26.
        const std::size_t headEnd = static_cast<std::size_t>(full.request_name().data() + full.request_name().size() -
                                                             reinterpret_cast<const char*>(bytes.data()));
        for (std::size_t size = 0; size < headEnd; ++size) {
            // A copy, not a shorter view of bytes, so that the rest of the message does not lie
            // behind the cut.
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_THROW(ReadWireHead(cut), Rv_wire_error) << c.what << " cut at " << size;
        }
        std::vector<std::uint8_t> otherMagic = bytes;
        // Flipping all eight bits changes the byte whatever it held, and the rest of the message
        // stays valid, so this byte alone must cause the refusal.
        otherMagic[0] ^= 0xFF;
        EXPECT_THROW(ReadWireHead(otherMagic), Rv_wire_error) << c.what;
        std::vector<std::uint8_t> otherVersion = bytes;
        otherVersion[4] ^= 0xFF;
        EXPECT_THROW(ReadWireHead(otherVersion), Rv_wire_error) << c.what;
    }
}

}  // namespace
