/*
 * Pins down how two array types present a range of plain numbers as an Rv_array: the backed one
 * refers to the caller's elements, the copying one keeps its own. Typed reads, clones, assign()
 * and refusals are checked by calling the array directly. For walks, accept() drives a
 * RecordingVisitor, which logs the calls as strings and answers from its resume and refuse
 * settings, so a whole walk compares as one list. Two parameterized suites draw their rows from
 * kRefusals and kWalks. Encoding is checked by comparing bytes with those of an ordinary Rv_array
 * filled from the same values.
 */
#include "il/Rv_backed_array.h"
#include "il/Rv_copy_backed_array.h"

#include <wynrpc/Message.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_visitor.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace wynrpc;
using U32Backed = Rv_backed_array<std::vector<unsigned int>::const_iterator>;
using U32Copy = Rv_copy_backed_array<unsigned int, std::vector<unsigned int>::const_iterator>;

// Records the walk of one array.
class RecordingVisitor : public Rv_visitor {
public:
    // Zero asks for a walk from the start, since is_resuming() then answers false.
    explicit RecordingVisitor(int resumeAt = 0) : m_resumeAt(resumeAt) {}

    // The position counts from 1: resuming at 3 over 10, 11, 12, 13, 14 delivers 12 first and logs
    // no "begin".
    bool is_resuming(const Rv_array&, int& position) override {
        position = m_resumeAt;
        return m_resumeAt > 0;
    }
    bool begin_array(const Rv_array&, int count) override {
        calls.push_back("begin " + std::to_string(count));
        return true;
    }
    // The prefix records which overload was called, so a value handed over in the wrong width
    // fails the comparison even when the number is right.
    bool visit_uint32(std::uint32_t v) override { return Element("u32 " + std::to_string(v)); }
    bool visit_uint16(std::uint16_t v) override { return Element("u16 " + std::to_string(v)); }
    bool visit_uint64(std::uint64_t v) override { return Element("u64 " + std::to_string(v)); }
    bool visit_bool(bool v) override { return Element(v ? "true" : "false"); }
    bool end_array(const Rv_array&) override {
        calls.push_back("end");
        return true;
    }
    // Kept out of the call log; a walk that never reports a stop leaves stoppedAt at -1.
    void set_stop_position(const Rv_array&, int position) override { stoppedAt = position; }

    std::vector<std::string> calls;
    int stoppedAt = -1;
    // Zero-based count of the element call to answer with false. -1 matches none, because
    // m_elements starts at 0.
    int refuseElement = -1;

private:
    // Logs before answering, so a refused element still shows in calls. With refuseElement 1, the
    // first call compares 0 and returns true, the second compares 1 and returns false.
    bool Element(std::string text) {
        calls.push_back(std::move(text));
        return m_elements++ != refuseElement;
    }
    int m_resumeAt;
    // Counts over all element kinds and is not reset, so a visitor serves one walk.
    int m_elements = 0;
};

TEST(ReadOnlyArray, KindIsCheckedBeforeTheIndex) {
    const std::vector<unsigned int> values{1, 2, 3};
    U32Copy array(values.begin(), 3, RVV_UINT32);
    try {
        // Both the kind and the index are wrong here. If the index were checked first, the range
        // exception would pass the catch below and fail the test.
        array.get_member_uint16(7);
        FAIL() << "no exception";
    } catch (const Rv_type_mismatch_exception& e) {
        EXPECT_EQ(e.actual(), RVV_UINT32);
        EXPECT_EQ(e.requested(), RVV_UINT16);
    }
}

TEST(ReadOnlyArray, EmptyArrayRefusesEveryIndexWithItsRange) {
    const std::vector<unsigned int> none;
    U32Backed array(none.begin(), 0, RVV_UINT32);
    // One index below the range, one at its start and one above; with no elements even 0 is
    // refused.
    for (int index : {-1, 0, 1}) {
        try {
            array.get_member_uint32(index);
            FAIL() << "index " << index;
        } catch (const Rv_out_of_range_exception& e) {
            EXPECT_EQ(e.index(), index);
            EXPECT_EQ(e.min(), 0);
            // The upper bound is the count less one, so an empty array reports the range 0 to -1.
            EXPECT_EQ(e.max(), -1);
        }
    }
    // All elements share one kind, yet asking for an element's kind still checks the index.
    EXPECT_THROW(array.get_member_value_type(0), Rv_out_of_range_exception);
}

// The kind given to the constructor, not the stored type, decides which getter works: the same
// three bytes are read here as five kinds.
TEST(ReadOnlyArray, ElementsConvertToTheirOwnKind) {
    const unsigned char bytes[] = {0xFE, 0x00, 0x80};
    Rv_backed_array<const unsigned char*> asU8(bytes, 3, RVV_UINT8);
    EXPECT_EQ(asU8.get_member_uint8(0), 0xFE);
    EXPECT_EQ(asU8.get_member_value_type(2), RVV_UINT8);
    Rv_backed_array<const unsigned char*> asBool(bytes, 3, RVV_BOOL);
    EXPECT_TRUE(asBool.get_member_bool(0));
    EXPECT_FALSE(asBool.get_member_bool(1));
    Rv_backed_array<const unsigned char*> asInt8(bytes, 3, RVV_INT8);
    // 0xFE is 254, which as a signed byte is 254 - 256 = -2.
    EXPECT_EQ(asInt8.get_member_int8(0), -2);
    Rv_backed_array<const unsigned char*> asU64(bytes, 3, RVV_UINT64);
    // The stored byte is unsigned, so 0x80 widens to 128 without sign extension.
    EXPECT_EQ(asU64.get_member_uint64(2), 0x80u);
    Rv_backed_array<const unsigned char*> asDouble(bytes, 3, RVV_DOUBLE);
    EXPECT_EQ(asDouble.get_member_double(0), 254.0);
}

// equals() answers false even for the same object, so callers cannot use it to compare contents.
TEST(ReadOnlyArray, NeverEqualNotEvenToItself) {
    const std::vector<unsigned int> values{4};
    U32Copy array(values.begin(), 1, RVV_UINT32);
    EXPECT_FALSE(array.equals(array));
    EXPECT_FALSE(array.equals(*array.clone()));
}

TEST(ReadOnlyArray, CopyCloneKeepsItsElementsAndBackedCloneSeesTheCallersChanges) {
    auto source = std::make_unique<std::vector<unsigned int>>(std::vector<unsigned int>{5, 6});
    std::unique_ptr<Rv_value> copyClone;
    {
        // The inner scope destroys the original before its clone is read, which shows that the
        // clone does not lean on it.
        U32Copy copy(source->begin(), 2, RVV_UINT32);
        copyClone = copy.clone();
    }
    std::vector<unsigned int> callers{7, 8};
    U32Backed backed(callers.begin(), 2, RVV_UINT32);
    const std::unique_ptr<Rv_value> backedClone = backed.clone();
    // Frees the elements the copy was made from; the clone must still give 6 afterwards.
    source.reset();
    // Writes in place without reallocating, so the iterator held by the backed clone stays valid
    // and reads 80.
    callers[1] = 80;
    EXPECT_EQ(static_cast<const Rv_array&>(*copyClone).get_member_uint32(1), 6u);
    EXPECT_EQ(static_cast<const Rv_array&>(*backedClone).get_member_uint32(1), 80u);
}

TEST(ReadOnlyArray, ReserveIsRefusedOnlyByTheBackedArray) {
    const std::vector<unsigned int> values{1};
    U32Copy copy(values.begin(), 1, RVV_UINT32);
    // The request exceeds the single element held, and the copying array accepts it without
    // throwing.
    EXPECT_NO_THROW(copy.reserve(10));
    U32Backed backed(values.begin(), 1, RVV_UINT32);
    try {
        backed.reserve(10);
        FAIL();
    } catch (const Rv_exception& e) {
        EXPECT_STREQ(e.what(), "reserve() is not supported by backed arrays");
    }
}

TEST(ReadOnlyArray, NegativeCountIsRefused) {
    const std::vector<unsigned int> values{1};
    // The count is signed, so a negative one reaches the constructor and must be refused there by
    // both types.
    EXPECT_THROW(U32Copy(values.begin(), -1, RVV_UINT32), Rv_out_of_range_exception);
    EXPECT_THROW(U32Backed(values.begin(), -1, RVV_UINT32), Rv_out_of_range_exception);
}

// One operation and the exact message it must throw; the text doubles as the failure message when
// nothing is thrown.
struct Refusal {
    const char* text;
    std::function<void(Rv_array&)> call;
};

class ReadOnlyArrayRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReadOnlyArrayRefusal, ThrowsItsTextAndLeavesTheArray) {
    const std::vector<unsigned int> values{1, 2};
    // Both array types must refuse with the same text. Each pass builds a fresh array, so one pass
    // cannot affect the other.
    for (bool copy : {true, false}) {
        std::unique_ptr<Rv_array> array;
        if (copy) array = std::make_unique<U32Copy>(values.begin(), 2, RVV_UINT32);
        else array = std::make_unique<U32Backed>(values.begin(), 2, RVV_UINT32);
        try {
            GetParam().call(*array);
            FAIL() << GetParam().text;
        } catch (const Rv_exception& e) {
            EXPECT_STREQ(e.what(), GetParam().text);
        }
        // A refusal must come before any change: the count and the last element are read again to
        // catch an operation that alters the array and then throws.
        EXPECT_EQ(array->get_member_count(), 2);
        EXPECT_EQ(array->get_member_uint32(1), 2u);
    }
}

// The getter rows ask for index 0, which the two-element arrays have, so the refusal comes from
// the operation and not from the range check. The add_member rows cover several overloads that
// share one text.
const Refusal kRefusals[] = {
    {"clear() is not supported by backed arrays", [](Rv_array& a) { a.clear(); }},
    {"add_member() is not supported by backed arrays", [](Rv_array& a) { a.add_member(std::uint32_t{3}); }},
    {"add_member() is not supported by backed arrays", [](Rv_array& a) { a.add_member("text"); }},
    {"add_member() is not supported by backed arrays", [](Rv_array& a) { a.add_member(true); }},
    {"add_member() is not supported by backed arrays", [](Rv_array& a) { a.add_member(std::int8_t{1}); }},
    {"add_member_and_own() is not supported by backed arrays",
     [](Rv_array& a) { a.add_member_and_own(new Rv_uint32(3)); }},
    {"get_member_string() is not supported by backed arrays", [](Rv_array& a) { a.get_member_string(0); }},
    {"get_member_array() is not supported by backed arrays", [](Rv_array& a) { a.get_member_array(0); }},
    {"get_member_struct() is not supported by backed arrays", [](Rv_array& a) { a.get_member_struct(0); }},
    {"get_member_date() is not supported by backed arrays", [](Rv_array& a) { a.get_member_date(0); }},
    {"get_member_binary() is not supported by backed arrays", [](Rv_array& a) { a.get_member_binary(0); }},
    {"get_member_file() is not supported by backed arrays", [](Rv_array& a) { a.get_member_file(0); }},
    {"get_member_message() is not supported by backed arrays", [](Rv_array& a) { a.get_member_message(0); }},
};

INSTANTIATE_TEST_SUITE_P(Operations, ReadOnlyArrayRefusal, ::testing::ValuesIn(kRefusals));

// Visitor settings for one walk and what it must produce. The name becomes part of the test name,
// so it must be unique and use letters, digits and underscores.
struct Walk {
    const char* name;
    int resumeAt;
    int refuseElement;
    bool result;
    std::vector<std::string> calls;
    int stoppedAt;
};

class ReadOnlyArrayWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(ReadOnlyArrayWalk, FollowsTheResumableWalk) {
    const Walk& w = GetParam();
    const std::vector<unsigned int> values{10, 11, 12, 13, 14};
    U32Copy array(values.begin(), 5, RVV_UINT32);
    RecordingVisitor visitor(w.resumeAt);
    visitor.refuseElement = w.refuseElement;
    EXPECT_EQ(array.accept(visitor), w.result);
    EXPECT_EQ(visitor.calls, w.calls);
    EXPECT_EQ(visitor.stoppedAt, w.stoppedAt);
}

// Resuming at 9 in an array of five delivers nothing, not even "end", and still counts as success.
// When the second element is refused, accept() returns false without "end" and reports position 2,
// counted from 1 like the resume position, so resuming there would deliver 11 again.
const Walk kWalks[] = {
    {"whole", 0, -1, true, {"begin 5", "u32 10", "u32 11", "u32 12", "u32 13", "u32 14", "end"}, -1},
    {"resume_at_3", 3, -1, true, {"u32 12", "u32 13", "u32 14", "end"}, -1},
    {"resume_beyond_the_end", 9, -1, true, {}, -1},
    {"element_refused", 0, 1, false, {"begin 5", "u32 10", "u32 11"}, 2},
};

INSTANTIATE_TEST_SUITE_P(Positions, ReadOnlyArrayWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadOnlyArray, WalkOfANonSimpleKindThrows) {
    const std::vector<unsigned int> values{1};
    // Built outside the try block: the constructor takes a kind that cannot be walked, and the
    // exception is due from accept().
    U32Copy array(values.begin(), 1, RVV_STRING);
    RecordingVisitor visitor;
    try {
        array.accept(visitor);
        FAIL();
    } catch (const Rv_exception& e) {
        EXPECT_STREQ(e.what(), "invalid use of Rv_backed_array: supports only simple RVV types");
    }
}

TEST(ReadOnlyArray, WalkHandsOverTheElementKind) {
    // 65535 is the largest 16-bit value, so reading it through a signed type would show as -1.
    const std::vector<unsigned short> values{65535, 1};
    Rv_copy_backed_array<unsigned short, std::vector<unsigned short>::const_iterator> array(values.begin(), 2,
                                                                                            RVV_UINT16);
    RecordingVisitor visitor;
    EXPECT_TRUE(array.accept(visitor));
    EXPECT_EQ(visitor.calls, (std::vector<std::string>{"begin 2", "u16 65535", "u16 1", "end"}));
}

// A writer points a kept array at the next entry's elements: a view refers to them, a copy takes them.
template <typename Array>
void ExpectAssignedTo(Array& array, const std::vector<unsigned int>& next) {
    // The count is 1 although two elements are available, so 8 must not appear. No kind is passed;
    // the one from the constructor stays in force.
    array.assign(next.begin(), 1);
    RecordingVisitor visitor;
    EXPECT_TRUE(array.accept(visitor));
    EXPECT_EQ(visitor.calls, (std::vector<std::string>{"begin 1", "u32 7", "end"}));
    // A refused count must leave the earlier assignment intact, hence the count of 1 checked next.
    EXPECT_THROW(array.assign(next.begin(), -1), Rv_out_of_range_exception);
    EXPECT_EQ(array.get_member_count(), 1);
}

TEST(ReadOnlyArray, AssignedElementsReplaceTheOnesBefore) {
    const std::vector<unsigned int> first{1, 2, 3};
    const std::vector<unsigned int> next{7, 8};
    // Starts with three elements, so the later walk also shows that a shorter range leaves none of
    // the old ones behind.
    U32Backed view(first.begin(), 3, RVV_UINT32);
    EXPECT_EQ(view.get_shared_member_value_type(), RVV_UINT32);
    ExpectAssignedTo(view, next);
    U32Copy copy(first.begin(), 3, RVV_UINT32);
    ExpectAssignedTo(copy, next);
}

// The plain array of the same elements, each added as a value of the kind.
std::unique_ptr<Rv_array> PlainArray(RVV kind, const std::vector<std::uint64_t>& values) {
    auto array = std::make_unique<Rv_array>();
    for (const std::uint64_t v : values) {
        // The casts choose the add_member overload and wrap as the stored elements do: 255 becomes
        // -1 for RVV_INT8.
        switch (kind) {
            case RVV_INT8: array->add_member(static_cast<std::int8_t>(v)); break;
            case RVV_UINT8: array->add_member(static_cast<std::uint8_t>(v)); break;
            case RVV_UINT16: array->add_member(static_cast<std::uint16_t>(v)); break;
            case RVV_UINT32: array->add_member(static_cast<std::uint32_t>(v)); break;
            case RVV_UINT64: array->add_member(v); break;
            case RVV_DOUBLE: array->add_member(static_cast<double>(v)); break;
            case RVV_BOOL: array->add_member(v != 0); break;
            // Non-fatal on purpose: FAIL() returns without a value and would not compile in a
            // function that returns an array.
            default: ADD_FAILURE() << "no plain array of kind " << kind;
        }
    }
    return array;
}

std::vector<std::uint8_t> EncodedAsMember(const Rv_value& array) {
    // Id and name are the same for all arrays, so two results differ only where the arrays are
    // encoded differently.
    Message message;
    message.add_member(1, "list", &array);
    return Encode(message);
}

// Element is the stored type and kind the type on the wire; the two may differ in width.
template <typename Element>
void ExpectEncodedAsThePlainArray(RVV kind, const std::vector<std::uint64_t>& values) {
    const std::vector<Element> elements(values.begin(), values.end());
    const int count = static_cast<int>(elements.size());
    const Rv_backed_array<typename std::vector<Element>::const_iterator> view(elements.begin(), count, kind);
    const Rv_copy_backed_array<Element, typename std::vector<Element>::const_iterator> copy(elements.begin(), count,
                                                                                           kind);
    const Rv_backed_array<const Element*> overPointer(elements.data(), count, kind);
    // The temporary array lives until this full expression ends, and by then the bytes have been
    // produced.
    const std::vector<std::uint8_t> plain = EncodedAsMember(*PlainArray(kind, values));
    EXPECT_EQ(EncodedAsMember(view), plain);
    EXPECT_EQ(EncodedAsMember(copy), plain);
    EXPECT_EQ(EncodedAsMember(overPointer), plain);
}

// Written at once where the elements are stored in the kind's own width, walked where not: either
// way the encoder gives the bytes of the plain array, wide values' varints and empty lists included.
TEST(ReadOnlyArray, EncodesAsThePlainArrayOfItsElements) {
    // The values straddle varint lengths: at seven bits a byte, 127 takes one byte, 128 two, 65535
    // three and 4294967295 five. All fit 32 bits, the narrowest element type used with this list.
    const std::vector<std::uint64_t> wide{0, 1, 127, 128, 300, 65535, 70000, 4294967295u};
    const std::vector<std::uint64_t> narrow{0, 1, 127, 128, 255};
    const std::vector<std::uint64_t> none;
    for (const auto* values : {&wide, &narrow, &none}) {
        SCOPED_TRACE(values->size());
        ExpectEncodedAsThePlainArray<std::uint32_t>(RVV_UINT32, *values);
        // Elements of 64 bits under a 32-bit kind cannot be written in their stored width, so this
        // takes the walked path.
        ExpectEncodedAsThePlainArray<std::uint64_t>(RVV_UINT32, *values);
        ExpectEncodedAsThePlainArray<std::uint64_t>(RVV_UINT64, *values);
        ExpectEncodedAsThePlainArray<std::uint32_t>(RVV_DOUBLE, *values);
    }
    // 70000 would not fit the narrower types, so these kinds use values that fit one byte.
    for (const auto* values : {&narrow, &none}) {
        SCOPED_TRACE(values->size());
        ExpectEncodedAsThePlainArray<std::uint16_t>(RVV_UINT16, *values);
        ExpectEncodedAsThePlainArray<std::uint32_t>(RVV_UINT16, *values);
        ExpectEncodedAsThePlainArray<std::uint8_t>(RVV_UINT8, *values);
        ExpectEncodedAsThePlainArray<std::uint8_t>(RVV_INT8, *values);
        ExpectEncodedAsThePlainArray<std::uint8_t>(RVV_BOOL, *values);
        ExpectEncodedAsThePlainArray<std::uint16_t>(RVV_UINT8, *values);
    }
}

}  // namespace
