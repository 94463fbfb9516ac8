// Message: a request written as the plug-in's writers write one, read back as the IL reads it.
#include <wynrpc/wynrpc.h>
#include <wynrpc/Rv_arena.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using namespace wynrpc;

namespace {

// An Rv_prenamed_struct finds its member names in such a table, which ends with nullptr. The index
// given on adding picks the name: the value added at 0 is read back as "ifHandle", the one at 1 as
// "targetAddress".
const char* const IF_LIST_ENTRY_NAMES[] = {"ifHandle", "targetAddress", nullptr};
const char* const ADDRESS_NAMES[] = {"address", nullptr};

// learning_1.StartLearning with one interface whose target is 10.0.0.1.
void WriteStartLearning(Message& msg) {
    // Without this, a second call on the same message would add names that group 1 already holds,
    // and add_member throws on a duplicate. Clearing a group that isn't there does no harm.
    msg.clear(1);
    // The plain 0 is read back as MSG_TYPE_REQUEST.
    msg.set_msg_type(0);
    msg.set_request_name("learning_1.StartLearning");

    auto* blocks = new Rv_array();
    msg.add_member_and_own(1, "streamBlockIndexList", blocks);

    // The tree is built with raw pointers, and each add_member_and_own hands a node to its parent.
    // Nothing here is deleted by hand, and the message ends up owning the whole tree.
    auto* ifList = new Rv_array();
    ifList->reserve(1);
    auto* entry = new Rv_prenamed_struct();
    // clear with a table names a default-constructed struct; ipv4 below gets its table through the
    // constructor instead.
    entry->clear(IF_LIST_ENTRY_NAMES);
    entry->add_member(0, std::uint32_t{17});
    auto* target = new Rv_struct();
    auto* ipv4 = new Rv_prenamed_struct(ADDRESS_NAMES);
    auto* bytes = new Rv_array();
    // The loop variable's type makes these uint8 elements, the kind that get_member_uint8 asks for
    // on reading.
    for (std::uint8_t b : {10, 0, 0, 1}) bytes->add_member(b);
    ipv4->add_member_and_own(0, bytes);
    target->add_member_and_own("ipv4", ipv4);
    entry->add_member_and_own(1, target);
    ifList->add_member_and_own(entry);
    msg.add_member_and_own(1, "ifList", ifList);

    msg.add_member(1, "reqAsyncNotification", false);
    msg.add_member(1, "bllAsyncNotifierId", std::uint32_t{3});
    msg.add_member(1, "bllAsyncNotifierIntervalMsec", std::uint32_t{1000});
}

}  // namespace

TEST(MessageTest, GroupsAreVisitedInPlaceInAscendingOrder) {
    Message msg;
    msg.add_member(7, "late", std::uint32_t{7});
    msg.add_member(-3, "first", std::uint32_t{3});
    msg.add_member(1, "middle", std::uint32_t{1});
    // Addresses are kept instead of copies, so the test can tell the message's own groups from
    // duplicates of them.
    std::vector<std::pair<std::int32_t, const Rv_struct*>> visited;
    msg.for_each_group([&](std::int32_t group, const Rv_struct& members) { visited.emplace_back(group, &members); });

    ASSERT_EQ(msg.group_count(), 3u);
    // Fatal on failure, because the loop below indexes expected by the size of visited.
    ASSERT_EQ(visited.size(), 3u);
    // The order is that of signed numbers, not of insertion: 7, -3, 1 went in, and -3, 1, 7 come
    // out.
    const std::vector<std::int32_t> expected{-3, 1, 7};
    for (std::size_t i = 0; i < visited.size(); ++i) {
        EXPECT_EQ(visited[i].first, expected[i]);
        EXPECT_EQ(visited[i].second, &msg.get_group(expected[i]));
    }
    EXPECT_EQ(visited[0].second->get_member_name(0), "first");
}

TEST(MessageTest, RequestIsReadBackByName) {
    Message msg;
    WriteStartLearning(msg);

    EXPECT_EQ(msg.get_msg_type(), MSG_TYPE_REQUEST);
    EXPECT_EQ(msg.get_request_name(), "learning_1.StartLearning");
    // The request name is split at its point: the text before it is the module, the text after it
    // the method.
    EXPECT_EQ(msg.get_module(), "learning_1");
    EXPECT_EQ(msg.get_method(), "StartLearning");
    EXPECT_EQ(msg.get_groups(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(msg.get_group(1).get_member_name(0), "streamBlockIndexList");
    EXPECT_EQ(msg.get_member_array(1, "streamBlockIndexList")->get_member_count(), 0);
    EXPECT_FALSE(msg.get_member_bool(1, "reqAsyncNotification"));
    EXPECT_EQ(msg.get_member_uint32(1, "bllAsyncNotifierId"), 3u);
    EXPECT_EQ(msg.get_member_uint32(1, "bllAsyncNotifierIntervalMsec"), 1000u);
    // Indexes follow the order of adding, and streamBlockIndexList took 0.
    EXPECT_EQ(msg.get_member_index(1, "ifList"), 1);
    EXPECT_EQ(msg.get_member_value_type(1, "ifList"), RVV_ARRAY);

    const Rv_struct* entry = msg.get_member_array(1, "ifList")->get_member_struct(0);
    EXPECT_EQ(entry->get_member_uint32("ifHandle"), 17u);
    const Rv_struct* target = entry->get_member_struct("targetAddress");
    // Asking for the index of an absent name gives -1, where a typed getter would throw.
    EXPECT_EQ(target->get_member_index("ipv6"), -1);
    const Rv_array* address = target->get_member_struct("ipv4")->get_member_array("address");
    ASSERT_EQ(address->get_member_count(), 4);
    EXPECT_EQ(address->get_member_uint8(0), 10);
    EXPECT_EQ(address->get_member_uint8(3), 1);
}

TEST(MessageTest, MissingMemberOrGroupAndWrongKindThrow) {
    Message msg;
    WriteStartLearning(msg);
    EXPECT_THROW(msg.get_member_uint32(1, "absent"), Rv_member_not_found_exception);
    // The name exists in group 1 only. A missing group is reported with the same exception as a
    // missing member.
    EXPECT_THROW(msg.get_member_uint32(2, "bllAsyncNotifierId"), Rv_member_not_found_exception);
    EXPECT_THROW(msg.get_group(2), Rv_member_not_found_exception);
    EXPECT_EQ(msg.get_member_index(2, "bllAsyncNotifierId"), -1);
    // Caught by hand to look at both kinds in the exception. The stored 3 would fit an int32, but
    // a getter converts nothing: the kind has to match exactly.
    try {
        msg.get_member_int32(1, "bllAsyncNotifierId");
        FAIL() << "no exception";
    } catch (const Rv_type_mismatch_exception& e) {
        EXPECT_EQ(e.actual(), RVV_UINT32);
        EXPECT_EQ(e.requested(), RVV_INT32);
    }
    EXPECT_THROW(msg.get_member_string(1, "ifList"), Rv_type_mismatch_exception);
    // A name already in the group is refused even with the same kind; adding never overwrites.
    EXPECT_THROW(msg.add_member(1, "bllAsyncNotifierId", std::uint32_t{4}), Rv_duplicate_member_exception);
}

TEST(MessageTest, ClearOfAGroupKeepsTheRestClearResetsAll) {
    Message msg;
    WriteStartLearning(msg);
    msg.add_member(2, "other", "x");
    msg.get_header().set_seq_no(12);
    // Clearing one group drops its members alone; the other group, the request name and the
    // header's sequence number stay.
    msg.clear(1);
    EXPECT_FALSE(msg.has_group(1));
    EXPECT_TRUE(msg.has_group(2));
    EXPECT_EQ(msg.get_request_name(), "learning_1.StartLearning");
    EXPECT_EQ(msg.get_header().get_seq_no(), 12u);

    // A writer reusing the message: clear(1), then the new members.
    WriteStartLearning(msg);
    // Five are the two arrays and the three scalars, so nothing was left over or doubled by the
    // second writing.
    EXPECT_EQ(msg.get_group(1).get_member_count(), 5);

    msg.clear();
    EXPECT_EQ(msg, Message());
    EXPECT_TRUE(msg.get_groups().empty());
    EXPECT_EQ(msg.get_request_name(), "");
}

TEST(MessageTest, FaultHeaderAndTypes) {
    Message response;
    response.set_request_name("learning_1.StartLearning");
    response.set_msg_type(MSG_TYPE_RESPONSE);
    EXPECT_EQ(response.get_fault_code(), 0);
    EXPECT_EQ(response.get_fault_string(), "");
    // set_fault also changes the type: the message was marked as a response just before and is a
    // fault afterwards.
    response.set_fault(-5, "interface 17 is not configured");
    EXPECT_EQ(response.get_msg_type(), MSG_TYPE_FAULT);
    EXPECT_EQ(response.get_fault_code(), -5);
    EXPECT_EQ(response.get_fault_string(), "interface 17 is not configured");

    Message request;
    request.get_header().set_discard_eligible(true);
    request.get_header().set_seq_no(77);
    EXPECT_TRUE(request.get_header().get_discard_eligible());
    EXPECT_EQ(request.get_header().get_seq_no(), 77u);

    Message noPoint;
    // With no point to split at, the whole name counts as the module and the method is empty.
    noPoint.set_request_name("Ping");
    EXPECT_EQ(noPoint.get_module(), "Ping");
    EXPECT_EQ(noPoint.get_method(), "");
}

TEST(MessageTest, CopiesAreDeep) {
    // Held by pointer so that it can be destroyed before the copies are read; a copy that shared
    // nodes with it would then read freed memory.
    auto original = std::make_unique<Message>();
    WriteStartLearning(*original);
    original->set_fault(-5, "interface 17 is not configured");
    Message copy(*original);
    EXPECT_EQ(copy, *original);
    Message assigned;
    assigned = *original;
    EXPECT_EQ(assigned, *original);
    original.reset();
    EXPECT_EQ(copy.get_member_array(1, "ifList")->get_member_struct(0)->get_member_uint32("ifHandle"), 17u);
    EXPECT_EQ(copy.get_fault_string(), "interface 17 is not configured");
    // A change to one copy must not show in the other, so the two now differ.
    copy.add_member(1, "extra", true);
    EXPECT_FALSE(copy == assigned);

    Message moved(std::move(assigned));
    EXPECT_EQ(moved.get_member_uint32(1, "bllAsyncNotifierId"), 3u);
    EXPECT_EQ(moved.get_request_name(), "learning_1.StartLearning");
    EXPECT_EQ(moved.get_fault_string(), "interface 17 is not configured");
    // A message moved from keeps none of the texts it gave away.
    EXPECT_EQ(assigned.get_request_name(), "");
    EXPECT_EQ(assigned.get_fault_string(), "");
    // A message moved from can be assigned to again, here by move and on the next copy by plain
    // assignment.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.get_fault_string(), "interface 17 is not configured");
    EXPECT_EQ(moved.get_fault_string(), "");
    moved = assigned;

    Message outer;
    // outer owns the Rv_message, which holds a message equal to moved, its fault and groups
    // included.
    outer.add_member_and_own(1, "inner", new Rv_message(moved));
    EXPECT_EQ(outer.get_member_message(1, "inner")->get_message(), moved);
}

// A value made in a built message's arena is read, copied and cleared as one of the heap's; a duplicate
// name is refused and the value destroyed in place; a copy's groups are the heap's, so it has no arena.
TEST(MessageTest, AValueInTheMessagesArenaIsAMemberAsAnyOther) {
    Message msg;
    msg.set_request_name("learning_1.StopLearning");
    // The arena is available before the message has its first group.
    Rv_arena* arena = msg.get_member_arena();
    ASSERT_NE(arena, nullptr);
    auto* list = arena->make<Rv_array>();
    list->add_member(std::uint32_t{7});
    list->add_member("in the arena's list");
    msg.add_member_in_arena(1, "ifHandleList", list);
    EXPECT_EQ(msg.get_member_arena(), arena);
    auto* again = arena->make<Rv_array>();
    again->add_member("a second list's text");
    EXPECT_THROW(msg.add_member_in_arena(1, "ifHandleList", again), Rv_duplicate_member_exception);
    // The refused second list leaves the first one in its place.
    EXPECT_EQ(msg.get_member_array(1, "ifHandleList")->get_member_uint32(0), 7u);

    auto copy = std::make_unique<Message>(msg);
    EXPECT_EQ(copy->get_member_arena(), nullptr);
    // This destroys the list, so the copy can pass the next check only with texts of its own. The
    // message lets its old arena go as well, so the pointer taken above must not be used after
    // this.
    msg.clear_groups();
    EXPECT_EQ(copy->get_member_array(1, "ifHandleList")->get_member_string(1), "in the arena's list");
    EXPECT_EQ(msg.get_member_index(1, "ifHandleList"), -1);
    EXPECT_NE(msg.get_member_arena(), nullptr);
}
