/*
 * Opens the body of an incoming request for strict reading and builds the values that go into
 * replies. A request arrives either as a whole message or as a stream, and both ways pass the same
 * type and name check before a reader is handed out. Reply lists are made as self-written arrays,
 * each pairing a function that writes the list straight to the wire with one that builds the
 * equivalent plain array. The two functions of a pair have to produce the same elements, so a
 * change to one needs the same change in the other.
 */
#include <ilwire/WireValues.h>

#include <ilwire/SelfWrittenArray.h>

#include <wynrpc/Rv_struct.h>
#include <wynrpc/Rv_wire_writer.h>

#include <memory>
#include <optional>
#include <string>

namespace chassis::il::wire {

// The null name marks the end, not the 0 beside it, because 0 is also the value of a real entry.
const wynrpc::Rvs_enum_pair LAYER_TYPE_NAMES[] = {
    {0, "IPv6"}, {1, "IPv4"}, {2, "ETHII"}, {3, "VLAN"},    {4, "MPLS"},  {5, "PPP"},   {6, "PPPOE"},
    {7, "GRE"},  {8, "HDLC"}, {9, "WIMAX"}, {10, "L2TPv2"}, {11, "ITAG"}, {0, nullptr},
};

// Entries are not sorted by value, so the value must be looked up and not taken from the index:
// the entry at index 1 has value 3.
const wynrpc::Rvs_enum_pair LEARNING_STATE_NAMES[] = {
    {0, "IDLE"},         {3, "LEARNING_GATEWAY"}, {4, "RETRYING_GATEWAY"}, {1, "LEARNING_MAC"},
    {2, "RETRYING_MAC"}, {5, "SUCCESSFUL"},       {6, "FAILURE"},          {0, nullptr},
};

namespace {

// Shared by NewAddressStruct and WriteMacs, so that both forms of an address carry the same member
// name.
const char* const ADDRESS_NAMES[] = {"address", nullptr};

// A request that carries no member has no member group.
const wynrpc::Rv_struct& EmptyGroup() {
    // A static lives until the program ends, so the returned reference stays valid for readers
    // built on it.
    static const wynrpc::Rv_struct empty;
    return empty;
}

}  // namespace

namespace {

void CheckRequest(std::int32_t type, std::string_view name, std::string_view requestName) {
    if (type != wynrpc::MSG_TYPE_REQUEST || name != requestName) {
        throw WireFormatError("expected request \"" + std::string(requestName) + "\", got \"" + std::string(name) +
                              "\" of type " + std::to_string(type));
    }
}

}  // namespace

StrictStructReader RequestBody(const wynrpc::Message& request, std::string_view requestName) {
    CheckRequest(request.get_msg_type(), request.get_request_name(), requestName);
    // Without the group the reader sees a struct with no members: asking for one throws, while
    // Finish passes.
    const wynrpc::Rv_struct& group = request.has_group(IL_GROUP) ? request.get_group(IL_GROUP) : EmptyGroup();
    return StrictStructReader(group, std::string(requestName), wynrpc::RVV_STRUCT);
}

StrictStreamReader OpenRequestBody(wynrpc::WireStream& in, std::string_view requestName) {
    CheckRequest(in.msg_type(), in.request_name(), requestName);
    const std::optional<std::int32_t> group = in.next_group();
    // An empty optional compares unequal to IL_GROUP, so a stream with no group and one that
    // starts with another group both throw.
    if (group != IL_GROUP) {
        throw WireFormatError(std::string(requestName) + ": no member group " + std::to_string(IL_GROUP) + " first");
    }
    return {in, requestName, StrictStreamReader::KindTaken{}};
}

// The vector gets its full size first and is then filled by index; an array with no members gives
// an empty list.
U32List ReadU32List(const wynrpc::Rv_array& array) {
    U32List values(static_cast<std::size_t>(array.get_member_count()));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = array.get_member_uint32(static_cast<int>(i));
    return values;
}

U16List ReadU16List(const wynrpc::Rv_array& array) {
    U16List values(static_cast<std::size_t>(array.get_member_count()));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = array.get_member_uint16(static_cast<int>(i));
    return values;
}

void ThrowAddressWidth(std::size_t size, std::size_t width, const std::string& what) {
    throw WireFormatError(what + ": an address of " + std::to_string(size) + " bytes where " + std::to_string(width) +
                          " belong");
}

LearningState ReadLearningState(const std::string& name) {
    return static_cast<LearningState>(wynrpc::rvs_string_to_enum(name, LEARNING_STATE_NAMES));
}

// clear has to come first, or it would wipe the type and name; for the same reason, call this
// before adding anything to the reply.
void BeginReply(wynrpc::Message& message, std::int32_t type, std::string_view name) {
    message.clear();
    message.set_msg_type(type);
    message.set_request_name(name);
}

namespace {

// The plain arrays of each list, the value of each element a node of its own.
wynrpc::Rv_array* PlainU32Array(const U32List& values) {
    // The unique_ptr frees the array if adding an element throws; release then hands it to the
    // caller as a raw owning pointer.
    auto array = std::make_unique<wynrpc::Rv_array>();
    array->reserve(static_cast<int>(values.size()));
    for (std::uint32_t value : values) array->add_member(value);
    return array.release();
}

wynrpc::Rv_array* PlainMacArray(const std::vector<MacBytes>& macs) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    array->reserve(static_cast<int>(macs.size()));
    // Each address struct is passed on as an owning pointer, which the array takes over.
    for (const MacBytes& mac : macs) array->add_member_and_own(NewAddressStruct(mac));
    return array.release();
}

// The reverse lookup of ReadLearningState. Both the plain and the wire form of a state list use
// it, so their strings agree.
std::string StateName(LearningState state) {
    return wynrpc::rvs_enum_to_string(static_cast<std::int32_t>(state), LEARNING_STATE_NAMES);
}

wynrpc::Rv_array* PlainStateArray(const std::vector<LearningState>& states) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    array->reserve(static_cast<int>(states.size()));
    for (LearningState state : states) array->add_member(StateName(state));
    return array.release();
}

// The same lists written to the wire as the walks of their plain arrays write them.
void WriteU32s(wynrpc::Rv_wire_writer& wire, const U32List& values) { wire.write_array(values); }

// An array of count elements, of kind when it has any.
void BeginArray(wynrpc::Rv_wire_writer& wire, std::size_t count, wynrpc::RVV kind) {
    // An empty list is announced with -1 in place of an element kind; three states are announced
    // as 3 and RVV_STRING.
    wire.begin_array(static_cast<int>(count), count > 0 ? kind : -1);
}

void WriteMacs(wynrpc::Rv_wire_writer& wire, const std::vector<MacBytes>& macs) {
    wire.write_address_array(ADDRESS_NAMES, std::span<const MacBytes>(macs));
}

void WriteStates(wynrpc::Rv_wire_writer& wire, const std::vector<LearningState>& states) {
    BeginArray(wire, states.size(), wynrpc::RVV_STRING);
    // Writes exactly as many strings as BeginArray announced.
    for (LearningState state : states) wire.write_string(StateName(state));
    wire.end_array();
}

// List is deduced from the first argument alone; write and make then convert to the function types
// that belong to it.
template <typename List>
wynrpc::Rv_array* NewSelfWritten(const List& list, typename SelfWrittenArray<List>::Write write,
                                 typename SelfWrittenArray<List>::Make make) {
    return new SelfWrittenArray<List>(list, write, make);
}

}  // namespace

wynrpc::Rv_array* NewU32Array(const U32List& values) { return NewSelfWritten(values, WriteU32s, PlainU32Array); }

// Wraps the bytes as one uint8 array, member 0 of a struct. The width is not checked: 6 bytes give
// 6 elements, none give an empty array. The caller owns the result.
wynrpc::Rv_prenamed_struct* NewAddressStruct(std::span<const std::uint8_t> bytes) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    array->reserve(static_cast<int>(bytes.size()));
    for (std::uint8_t byte : bytes) array->add_member(byte);
    auto address = std::make_unique<wynrpc::Rv_prenamed_struct>(ADDRESS_NAMES);
    address->add_member_and_own(0, array.release());
    return address.release();
}

// The caller owns the returned array, as with the other New functions here.
wynrpc::Rv_array* NewMacArray(const std::vector<MacBytes>& macs) {
    return NewSelfWritten(macs, WriteMacs, PlainMacArray);
}

wynrpc::Rv_array* NewStateArray(const std::vector<LearningState>& states) {
    return NewSelfWritten(states, WriteStates, PlainStateArray);
}

}  // namespace chassis::il::wire
