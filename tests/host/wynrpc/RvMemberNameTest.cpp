// Member names are held as views: they must stay readable after whatever they were given from is gone
// (a caller's temporary text, the decoded bytes, the decoded message a copy was taken from).
#include <wynrpc/Rv_name_pool.h>
#include <wynrpc/wynrpc.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

using namespace wynrpc;

namespace {

const char* const ENTRY_NAMES[] = {"ifHandle", "targetAddress", nullptr};

std::vector<std::string> Names(const Rv_struct& s) {
    std::vector<std::string> names;
    for (int i = 0; i < s.get_member_count(); ++i) names.emplace_back(s.get_member_name(i));
    return names;
}

// A message whose group holds a plain struct with a long name, a union and a prenamed struct.
Message Sample() {
    Message message;
    Rv_struct address;
    address.add_member("ipv4", std::uint32_t{0x0A000001});
    Rv_prenamed_struct entry(ENTRY_NAMES);
    entry.add_member(0, std::uint32_t{7});
    entry.add_member(1, &address);
    message.add_member(1, "streamBlockLearnedMacList", std::uint8_t{1});
    message.add_member(1, "ifList", &entry);
    return message;
}

}  // namespace

TEST(RvMemberNameTest, NameFromATemporaryTextOutlivesIt) {
    Rv_struct s;
    Message message;
    for (const char* name : {"bllAsyncNotifierIntervalMsec", "u8"}) {
        std::string temporary(name);
        s.add_member(temporary, true);
        message.add_member(1, temporary, true);
        temporary.assign(temporary.size(), '#');
    }
    const std::vector<std::string> expected = {"bllAsyncNotifierIntervalMsec", "u8"};
    EXPECT_EQ(Names(s), expected);
    EXPECT_EQ(Names(message.get_group(1)), expected);
    EXPECT_TRUE(s.get_member_bool("bllAsyncNotifierIntervalMsec"));
}

// A caller's buffer that holds one name after another, of one length: each is a name of its own.
TEST(RvMemberNameTest, NamesGivenInTurnFromOneBufferAreEachTheirOwn) {
    Rv_struct s;
    Message message;
    std::vector<std::string> requestNames;
    char buffer[] = "ifHandle0";
    for (const char digit : {'0', '1', '2'}) {
        buffer[8] = digit;
        s.add_member(std::string_view(buffer), true);
        message.set_request_name(buffer);
        requestNames.push_back(message.get_request_name());
    }
    EXPECT_EQ(Names(s), (std::vector<std::string>{"ifHandle0", "ifHandle1", "ifHandle2"}));
    EXPECT_EQ(requestNames, (std::vector<std::string>{"ifHandle0", "ifHandle1", "ifHandle2"}));
}

TEST(RvMemberNameTest, DecodedNamesOutliveTheBytesAndTheMessage) {
    auto bytes = std::make_unique<std::vector<std::uint8_t>>(Encode(Sample()));
    auto decoded = std::make_unique<Message>(Decode(*bytes));
    bytes.reset();
    const std::unique_ptr<Rv_value> group = decoded->get_group(1).clone();
    const Message copy = *decoded;
    decoded.reset();

    for (const Rv_struct* body : {static_cast<const Rv_struct*>(group.get()), &copy.get_group(1)}) {
        EXPECT_EQ(Names(*body), (std::vector<std::string>{"streamBlockLearnedMacList", "ifList"}));
        const Rv_struct& entry = *body->get_member_struct("ifList");
        EXPECT_EQ(Names(entry), (std::vector<std::string>{"ifHandle", "targetAddress"}));
        EXPECT_EQ(Names(*entry.get_member_struct("targetAddress")), (std::vector<std::string>{"ipv4"}));
    }
    EXPECT_TRUE(copy.equals(Sample()));
    EXPECT_EQ(Encode(copy), Encode(Sample()));
}

namespace {

// Structs of 64 names each, never seen before in the process: a struct's duplicate check is linear, so
// many small ones fill the pool fast.
std::vector<std::unique_ptr<Rv_struct>> StructsOfUnseenNames(const std::string& prefix, std::size_t names) {
    std::vector<std::unique_ptr<Rv_struct>> structs;
    for (std::size_t i = 0; i < names; ++i) {
        if (i % 64 == 0) structs.push_back(std::make_unique<Rv_struct>());
        structs.back()->add_member(prefix + std::to_string(i), std::uint32_t(i));
    }
    return structs;
}

}  // namespace

TEST(RvMemberNameTest, NamesPastThePoolsBoundAreKeptByTheirStructAndLeaveWithIt) {
    StructsOfUnseenNames("filler", MAX_POOLED_NAMES);
    const std::size_t before = mallinfo2().uordblks;
    {
        std::vector<std::unique_ptr<Rv_struct>> structs = StructsOfUnseenNames("fromPeer", 20000);
        const std::unique_ptr<Rv_value> copy = structs.back()->clone();
        structs.pop_back();
        const auto& last = static_cast<const Rv_struct&>(*copy);
        EXPECT_EQ(last.get_member_name(0), "fromPeer19968");
        EXPECT_EQ(last.get_member_uint32("fromPeer19999"), 19999u);
        EXPECT_EQ(structs.front()->get_member_name(63), "fromPeer63");
    }
    EXPECT_LT(mallinfo2().uordblks, before + 4096);
}

TEST(RvMemberNameTest, RequestNamesPastThePoolsBoundAreTheMessagesOwnThroughCopiesMovesAndTheWire) {
    StructsOfUnseenNames("filler", MAX_POOLED_NAMES);
    Message original;
    original.set_request_name("fromPeer_1.UnseenNotification");
    original.add_member(1, "handle", std::uint32_t(7));
    const Message copy = original;
    Message moved = std::move(original);
    const Message decoded = Decode(Encode(copy));
    for (const Message* message : std::initializer_list<const Message*>{&copy, &moved, &decoded}) {
        EXPECT_EQ(message->get_request_name(), "fromPeer_1.UnseenNotification");
        EXPECT_EQ(message->get_module(), "fromPeer_1");
        EXPECT_EQ(message->get_method(), "UnseenNotification");
        EXPECT_TRUE(message->equals(copy));
    }
    moved.set_request_name("learning_1.StateNotification");
    EXPECT_EQ(moved.get_request_name(), "learning_1.StateNotification");
    moved.set_request_name("fromPeer_1.Other");
    EXPECT_EQ(moved.get_request_name(), "fromPeer_1.Other");
    EXPECT_FALSE(moved.equals(copy));
}
