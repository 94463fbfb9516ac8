/*
 * Checks that an array which writes its structs from a plain C++ list reads the same as a value
 * tree with all structs built beforehand. The array takes the list, a write function, an encode
 * function and a flag: true copies the list, false refers to the caller's. Tests build an array
 * and a tree from one list, then compare encoded bytes, printed text and the events a visitor
 * records. One visitor stops a walk part way and resumes it, and another notes node addresses to
 * show that nodes are reused. The TEST_P tests run with both flags, the last two tests with one
 * each.
 */
#include "EveryLayerStack.h"

#include "il/InterfaceStackWriter.h"
#include "il/Learning1Messages.h"
#include "il/MessageValues.h"
#include "il/Rv_written_struct_array.h"

#include <wynrpc/Message.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_printer.h>
#include <wynrpc/Rv_visitor.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace IFSETUP_1_bll;
using StackArray = wynrpc::Rv_written_struct_array<NetworkInterfaceStack_t>;

// IPv4 over a VLAN over Ethernet, its lists and addresses told apart by n.
NetworkInterfaceStack_t Stack(std::uint8_t n) {
    // n goes into the handle, both address fields, the VLAN id, its id list and the MAC, so a
    // value left over from another stack shows up as a difference. Stack(2) has handle 102, an
    // IPv4 address with last byte 2, id list {2, 3} and a MAC ending in 02.
    NetworkInterfaceStack_t stack;
    stack.ifDescriptors = {{IFTYPE_IPV4, 0}, {IFTYPE_VLAN, 0}, {IFTYPE_ETHII, 0}};
    stack.Ipv4InterfaceList.resize(1);
    Ipv4Interface_t& ipv4 = stack.Ipv4InterfaceList[0];
    ipv4.NetworkInterface.BllHandle = 100u + n;
    ipv4.Address.address[3] = n;
    ipv4.AddrList.resize(2);
    ipv4.AddrList[1].address[0] = n;
    ipv4.PrefixLength = 24;
    stack.VlanInterfaceList.resize(1);
    stack.VlanInterfaceList[0].VlanId = n;
    stack.VlanInterfaceList[0].IdList = {n, static_cast<std::uint16_t>(n + 1)};
    stack.EthIIInterfaceList.resize(1);
    stack.EthIIInterfaceList[0].SourceMac = {{0x02, 0x10, 0x92, 0x00, 0x00, n}};
    return stack;
}

// The empty stack sits between filled ones, so lists of Stack(2) must be gone for entry 2 and
// present again for Stack(3). Four entries make 0 to 3 the valid indexes in the tests below.
const InterfaceStackList kStacks{Stack(1), Stack(2), NetworkInterfaceStack_t{}, Stack(3)};

// The value tree the array stands for: every stack's struct made at once.
std::unique_ptr<wynrpc::Rv_array> WholeTree(const InterfaceStackList& stacks) {
    // The unique_ptr takes over the raw array that NewStructList returns.
    return std::unique_ptr<wynrpc::Rv_array>(il_values::NewStructList(stacks, WriteNetworkInterfaceStack, true));
}

// Encode takes a message, not a bare value, so the value becomes its one member. Array and tree go
// in under the same id and name, which leaves the value as the only source of a difference in the
// bytes.
std::vector<std::uint8_t> Encoded(const wynrpc::Rv_value& value) {
    wynrpc::Message message;
    message.add_member(1, "ifStackList", &value);
    return wynrpc::Encode(message);
}

// The parameter is the copy flag. With false the array refers to the list it was given, so the
// tests pass lists that outlive the array, not temporaries.
class WrittenStructArray : public ::testing::TestWithParam<bool> {
protected:
    StackArray Array(const InterfaceStackList& stacks) const { return {stacks, WriteNetworkInterfaceStack, EncodeNetworkInterfaceStack, GetParam()}; }
};

TEST_P(WrittenStructArray, ReadsAsTheWholeTreeByEveryReader) {
    const StackArray array = Array(kStacks);
    const auto tree = WholeTree(kStacks);
    EXPECT_EQ(Encoded(array), Encoded(*tree));
    EXPECT_EQ(wynrpc::ToText(array), wynrpc::ToText(*tree));
    // A second walk writes the structs again.
    EXPECT_EQ(wynrpc::ToText(array), wynrpc::ToText(*tree));
    // The clone must print the same after its source has already been walked three times, once to
    // encode and twice to print.
    EXPECT_EQ(wynrpc::ToText(*array.clone()), wynrpc::ToText(*tree));
}

// Written number and address lists are never equal (Rv_read_only_array): stacks without them are.
TEST_P(WrittenStructArray, ComparesAsTheWholeTree) {
    // Default stacks have no number or address lists, so here equality can hold, and it is asked
    // from both sides because each class has its own equals. Three stacks against two must differ
    // by count alone. kStacks does hold such lists, so that comparison fails even though the texts
    // match.
    const InterfaceStackList empty(3);
    const StackArray array = Array(empty);
    EXPECT_TRUE(array.equals(*WholeTree(empty)));
    EXPECT_TRUE(WholeTree(empty)->equals(array));
    EXPECT_TRUE(array.equals(array));
    EXPECT_FALSE(array.equals(*WholeTree(InterfaceStackList(2))));
    EXPECT_FALSE(Array(kStacks).equals(*WholeTree(kStacks)));
}

TEST_P(WrittenStructArray, StructsHandedOutStayWhileTheArrayDoes) {
    const StackArray array = Array(kStacks);
    const auto tree = WholeTree(kStacks);
    std::vector<const wynrpc::Rv_struct*> handedOut;
    // All pointers are collected before one is read, so handing out a later struct must not
    // overwrite an earlier one.
    for (int i = 0; i < array.get_member_count(); ++i) handedOut.push_back(array.get_member_struct(i));
    // The bytes are dropped on purpose: the encoding is there to run over the array while
    // handed-out structs are held, and it must not move or change them.
    Encoded(array);
    for (int i = 0; i < array.get_member_count(); ++i) {
        SCOPED_TRACE(i);
        // Asking again gives the same address, not a second struct with equal content.
        EXPECT_EQ(array.get_member_struct(i), handedOut[static_cast<std::size_t>(i)]);
        EXPECT_EQ(wynrpc::ToText(*handedOut[static_cast<std::size_t>(i)]), wynrpc::ToText(*tree->get_member_struct(i)));
    }
}

TEST_P(WrittenStructArray, IndexIsCheckedBeforeTheKind) {
    const StackArray array = Array(kStacks);
    // Index 3 is the last of the four entries, so 4 and -1 lie just outside the range on either
    // side.
    EXPECT_EQ(array.get_member_value_type(3), wynrpc::RVV_PRENAMED_STRUCT);
    EXPECT_EQ(array.get_shared_member_value_type(), wynrpc::RVV_PRENAMED_STRUCT);
    EXPECT_THROW(array.get_member_struct(4), wynrpc::Rv_out_of_range_exception);
    EXPECT_THROW(array.get_member_struct(-1), wynrpc::Rv_out_of_range_exception);
    EXPECT_THROW(array.get_member_value_type(4), wynrpc::Rv_out_of_range_exception);
    // Both the index and the kind are wrong here, and the index error must win. With index 0 only
    // the kind is wrong, which gives the type mismatch below.
    EXPECT_THROW(array.get_member_uint32(4), wynrpc::Rv_out_of_range_exception);
    EXPECT_THROW(array.get_member_uint32(0), wynrpc::Rv_type_mismatch_exception);
    EXPECT_THROW(array.get_member_string(0), wynrpc::Rv_type_mismatch_exception);
    EXPECT_THROW(array.get_member_array(0), wynrpc::Rv_type_mismatch_exception);
}

TEST_P(WrittenStructArray, RefusesEveryChange) {
    StackArray array = Array(kStacks);
    const wynrpc::Rv_prenamed_struct element;
    EXPECT_THROW(array.add_member(&element), wynrpc::Rv_exception);
    EXPECT_THROW(array.add_member_and_own(new wynrpc::Rv_prenamed_struct), wynrpc::Rv_exception);
    EXPECT_THROW(array.add_member(std::uint32_t{1}), wynrpc::Rv_exception);
    EXPECT_THROW(array.clear(), wynrpc::Rv_exception);
    // A refused call must leave no trace: the four entries are still there after the failed
    // additions and the failed clear.
    EXPECT_EQ(array.get_member_count(), 4);
}

// Refuses the stopAt-th struct of the walk, once, resumes every array where it stopped and records the
// rest of the walk.
class StoppingVisitor : public wynrpc::Rv_visitor {
public:
    explicit StoppingVisitor(int stopAt) : m_stopAt(stopAt) {}

    // Hands back the position where this array stopped and forgets it at once. The map is keyed by
    // address and nodes can be written again for a later entry, so a position left behind would
    // make an unrelated walk start in the middle.
    bool is_resuming(const wynrpc::Rv_array& array, int& position) override {
        const auto stopped = m_stops.find(&array);
        if (stopped == m_stops.end()) return false;
        position = stopped->second;
        m_stops.erase(stopped);
        return true;
    }
    void set_stop_position(const wynrpc::Rv_array& array, int position) override { m_stops[&array] = position; }
    bool begin_struct(const wynrpc::Rv_struct& s) override {
        // The count goes up even when the struct is refused, so the same struct passes when it is
        // offered again. With stopAt 1, struct 0 passes, struct 1 is refused and the count becomes
        // 2, and the second offer compares 2 with 1 and goes on.
        if (m_structs++ == m_stopAt) return false;
        return Record("{" + std::to_string(s.get_member_count()));
    }
    bool visit_member_name(const wynrpc::Rv_struct&, int, std::string_view name) override {
        return Record(std::string(name));
    }
    bool visit_uint16(std::uint16_t v) override { return Record(std::to_string(v)); }
    bool visit_uint32(std::uint32_t v) override { return Record(std::to_string(v)); }
    bool begin_array(const wynrpc::Rv_array&, int count) override { return Record("[" + std::to_string(count)); }
    bool end_array(const wynrpc::Rv_array&) override { return Record("]"); }

    // The refused struct adds no event at its refusal, so a correctly resumed walk leaves no gap
    // and no repeat here.
    std::vector<std::string> events;

private:
    bool Record(std::string event) {
        events.push_back(std::move(event));
        return true;
    }
    int m_stopAt;
    int m_structs = 0;
    // Holds a position from the moment an array stops until is_resuming takes it.
    std::map<const wynrpc::Rv_array*, int> m_stops;
};

// Walks value until it is done, resuming after each stop.
std::vector<std::string> WalkToTheEnd(const wynrpc::Rv_value& value, int stopAt) {
    // One visitor serves all walks, since it carries the stop positions and the events from one to
    // the next.
    StoppingVisitor visitor(stopAt);
    int walks = 0;
    // With one stop the first accept returns false, walks becomes 1 and the second accept ends the
    // loop. If stopAt is beyond the last struct, walks stays 0 and the check below fails. The
    // limit of 10 ends a walk that keeps stopping.
    while (!value.accept(visitor) && ++walks < 10) {
    }
    EXPECT_EQ(walks, 1);
    return visitor.events;
}

TEST_P(WrittenStructArray, AStoppedWalkResumesAsTheWholeTreeDoes) {
    const StackArray array = Array(kStacks);
    const auto tree = WholeTree(kStacks);
    // 0: the first stack itself; 1: a struct within it; 60: one within a later stack.
    for (int stopAt : {0, 1, 60}) {
        // A stop at 60 is reached only if the walk meets at least 61 structs, so shrinking kStacks
        // can break WalkToTheEnd's check of one stop.
        SCOPED_TRACE(stopAt);
        EXPECT_EQ(WalkToTheEnd(array, stopAt), WalkToTheEnd(*tree, stopAt));
    }
}

// Differs from Stack in several ways at once: two descriptors instead of three, no VLAN layer, no
// address list, and three source MAC entries where Stack sets none.
NetworkInterfaceStack_t Ipv4OverEthernet() {
    NetworkInterfaceStack_t stack;
    stack.ifDescriptors = {{IFTYPE_IPV4, 0}, {IFTYPE_ETHII, 0}};
    stack.Ipv4InterfaceList.resize(1);
    stack.Ipv4InterfaceList[0].Address.address[0] = 10;
    stack.EthIIInterfaceList.resize(1);
    stack.EthIIInterfaceList[0].SrcMacList.resize(3);
    return stack;
}

// Each entry shaped unlike the one before: more or fewer layers, lists and list elements, other types.
const InterfaceStackList kMixedStacks{Ipv4OverEthernet(), Stack(5), il_test::Ipv6OverEthernet(), Stack(6),
                                      Ipv4OverEthernet(), NetworkInterfaceStack_t{}, il_test::Ipv6OverEthernet()};

TEST_P(WrittenStructArray, DifferentlyShapedStacksReadAsTheWholeTree) {
    const StackArray array = Array(kMixedStacks);
    const auto tree = WholeTree(kMixedStacks);
    EXPECT_EQ(Encoded(array), Encoded(*tree));
    EXPECT_EQ(wynrpc::ToText(array), wynrpc::ToText(*tree));
    // The last stop needs at least 91 structs in the mixed list. The stops fall at different
    // depths of the walk, so resuming is tried with nodes that have been reshaped.
    for (int stopAt : {0, 40, 90}) {
        SCOPED_TRACE(stopAt);
        EXPECT_EQ(WalkToTheEnd(array, stopAt), WalkToTheEnd(*tree, stopAt));
    }
}

learning_1_bll::IfListEntry_t Entry(std::uint32_t handle, std::uint32_t kind) {
    learning_1_bll::IfListEntry_t entry;
    entry.ifHandle = handle;
    entry.targetAddress.kind = kind;
    // All 16 bytes are filled whatever the kind, counting up from the handle: Entry(3, kind) gets
    // 3, 4 and so on to 18. Neighbouring entries therefore differ in each byte.
    for (std::uint8_t i = 0; i < 16; ++i) entry.targetAddress.address[i] = static_cast<std::uint8_t>(handle + i);
    return entry;
}

// IPv4, IPv6 and no target address, each after each.
TEST_P(WrittenStructArray, InterfaceListOfEveryTargetKindReadsAsTheWholeTree) {
    using learning_1_bll::TARGET_IPV4;
    using learning_1_bll::TARGET_IPV6;
    const std::vector<learning_1_bll::IfListEntry_t> entries{
        Entry(1, TARGET_IPV4), Entry(2, TARGET_IPV4), Entry(3, TARGET_IPV6), Entry(4, 7),
        Entry(5, TARGET_IPV6), Entry(6, TARGET_IPV4), Entry(7, 7),           Entry(8, TARGET_IPV6)};
    // The same template with another entry type, which brings its own pair of write and encode
    // functions.
    const wynrpc::Rv_written_struct_array<learning_1_bll::IfListEntry_t> array(entries, WriteIfListEntry, EncodeIfListEntry,
                                                                             GetParam());
    const std::unique_ptr<wynrpc::Rv_array> tree(il_values::NewStructList(entries, WriteIfListEntry, true));
    EXPECT_EQ(Encoded(array), Encoded(*tree));
    EXPECT_EQ(wynrpc::ToText(array), wynrpc::ToText(*tree));
}

// Written straight to the wire, each list of stacks gives the bytes of its whole tree.
TEST_P(WrittenStructArray, StacksOfEveryShapeGoStraightToTheWireAsTheWholeTree) {
    // The lists live in this table for the whole test, because an array with the flag false still
    // refers to them while it is encoded.
    const struct {
        const char* name;
        InterfaceStackList stacks;
    } cases[] = {
        {"every layer type", {il_test::EveryLayerStack(), Stack(7), il_test::EveryLayerStack()}},
        {"IPv4 over Ethernet", {Ipv4OverEthernet(), Ipv4OverEthernet()}},
        {"IPv6 over Ethernet", {il_test::Ipv6OverEthernet()}},
        {"IPv4 over VLAN", {Stack(1), Stack(2)}},
        {"mixed", kMixedStacks},
        {"no stack", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoded(Array(c.stacks)), Encoded(*WholeTree(c.stacks)));
    }
}

// The address of every struct and array each top-level element's walk hands over.
class NodeRecorder : public wynrpc::Rv_visitor {
public:
    bool begin_struct(const wynrpc::Rv_struct& s) override {
        // The outer array raises the depth from 0 to 1, so a struct that begins at depth 1 is a
        // top-level entry and opens a new list. Structs further in begin at 2 or more and join the
        // list of their entry.
        if (m_depth++ == 1) nodes.emplace_back();
        return Record(&s);
    }
    bool end_struct(const wynrpc::Rv_struct&) override {
        --m_depth;
        return true;
    }
    bool begin_array(const wynrpc::Rv_array& array, int) override {
        ++m_depth;
        return Record(&array);
    }
    bool end_array(const wynrpc::Rv_array&) override {
        --m_depth;
        return true;
    }

    std::vector<std::vector<const void*>> nodes;

private:
    bool Record(const void* node) {
        // The outer array arrives before the first entry has opened a list, so it is left out and
        // the lists hold only nodes of the entries.
        if (!nodes.empty()) nodes.back().push_back(node);
        return true;
    }
    int m_depth = 0;
};

// An entry of the shape of the one before is written into the nodes the one before was written into.
TEST_P(WrittenStructArray, AnEntryOfTheSameShapeIsWrittenInPlace) {
    const InterfaceStackList stacks{Stack(1), Stack(2), Stack(3)};
    const StackArray array = Array(stacks);
    NodeRecorder recorder;
    EXPECT_TRUE(array.accept(recorder));
    // Stops the test here if the count is wrong, since the lines below index the three lists.
    ASSERT_EQ(recorder.nodes.size(), 3u);
    // Guards against a hollow pass: two empty lists would also be equal. Equal lists below mean
    // the same addresses in the same order.
    EXPECT_GT(recorder.nodes[0].size(), 20u);
    EXPECT_EQ(recorder.nodes[1], recorder.nodes[0]);
    EXPECT_EQ(recorder.nodes[2], recorder.nodes[0]);
}

TEST(WrittenStructArrayCopy, KeepsItsOwnStacksWhenCopying) {
    const auto tree = WholeTree(kStacks);
    auto stacks = std::make_unique<InterfaceStackList>(kStacks);
    auto array = std::make_unique<StackArray>(*stacks, WriteNetworkInterfaceStack, EncodeNetworkInterfaceStack, true);
    // The caller's list is first overwritten and then destroyed before the array is read for the
    // first time, so only the array's own copy can still give the bytes of kStacks.
    stacks->assign(4, Stack(9));
    stacks.reset();
    EXPECT_EQ(Encoded(*array), Encoded(*tree));
    // What a copying array hands out outlives it.
    const auto handedOut = array->get_member_struct(0)->clone();
    // The array goes before its clone is read, and the clone goes before the struct cloned from
    // the array is read. In this order neither can lean on the object it came from.
    auto cloned = array->clone();
    array.reset();
    EXPECT_EQ(wynrpc::ToText(*cloned), wynrpc::ToText(*tree));
    cloned.reset();
    EXPECT_EQ(wynrpc::ToText(*handedOut), wynrpc::ToText(*tree->get_member_struct(0)));
}

TEST(WrittenStructArrayCopy, RefersToTheCallersStacksOtherwise) {
    InterfaceStackList stacks = kStacks;
    const StackArray array(stacks, WriteNetworkInterfaceStack, EncodeNetworkInterfaceStack, false);
    // The change comes after construction and before the first read. The text must show Stack(4),
    // so the array did not write its structs when it was made.
    stacks[3] = Stack(4);
    EXPECT_EQ(wynrpc::ToText(array), wynrpc::ToText(*WholeTree(stacks)));
}

// Bool() supplies false and true, and the lambda turns them into the readable test suffixes
// "referenced" and "copied".
INSTANTIATE_TEST_SUITE_P(Copy, WrittenStructArray, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "copied" : "referenced"; });

}  // namespace
