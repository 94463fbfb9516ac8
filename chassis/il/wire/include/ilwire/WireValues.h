// The pieces every chassis reader and writer uses: the member group of a request, strict readers of
// number lists, address structs and struct lists, their writers, and the enumeration name tables.
#pragma once

#include <ilwire/StrictStreamReader.h>
#include <ilwire/StrictStructReader.h>
#include <ilwire/WireFormatError.h>
#include <ilwire/WireTypes.h>

#include <wynrpc/Message.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_enum.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/WireStream.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chassis::il::wire {

inline constexpr std::int32_t IL_GROUP = 1;

extern const wynrpc::Rvs_enum_pair LAYER_TYPE_NAMES[];
extern const wynrpc::Rvs_enum_pair LEARNING_STATE_NAMES[];

// The members of the request, which must be of type 0 and named requestName (WireFormatError else).
StrictStructReader RequestBody(const wynrpc::Message& request, std::string_view requestName);

// The request in bytes, read as it comes: checked as RequestBody does, read(reader of its members), and
// checked to end there.
StrictStreamReader OpenRequestBody(wynrpc::WireStream& in, std::string_view requestName);
// requestName must outlive the reading.
template <typename Read>
auto ReadRequestBytes(std::span<const std::uint8_t> bytes, std::string_view requestName, Read read) {
    wynrpc::WireStream in(bytes);
    StrictStreamReader r = OpenRequestBody(in, requestName);
    auto result = read(r);
    r.Finish();
    in.finish();
    return result;
}

U32List ReadU32List(const wynrpc::Rv_array& array);
U16List ReadU16List(const wynrpc::Rv_array& array);

// The WireFormatError of an address of what that has size bytes where width belong.
[[noreturn]] void ThrowAddressWidth(std::size_t size, std::size_t width, const std::string& what);

// An address struct {"address": exactly N u8}, read by either strict reader.
inline constexpr std::array<std::string_view, 1> ADDRESS_MEMBERS{"address"};
template <std::size_t N, typename Reader>
std::array<std::uint8_t, N> AddressFrom(Reader& reader) {
    std::array<std::uint8_t, N> result{};
    reader.ExpectMembers(ADDRESS_MEMBERS);
    const std::size_t size = reader.U8sInto(ADDRESS_MEMBERS[0], result);
    reader.Finish();
    if (size != N) ThrowAddressWidth(size, N, reader.What());
    return result;
}
// The address struct member name of reader, read at once where the stream reader can.
template <std::size_t N, typename Reader>
std::array<std::uint8_t, N> ReadAddressMember(Reader& reader, std::string_view name) {
    std::array<std::uint8_t, N> result{};
    std::optional<Reader> address = reader.NestedUnlessBytes(name, ADDRESS_MEMBERS, result);
    return address ? AddressFrom<N>(*address) : result;
}

// readOne(struct) per element, in order.
template <typename ReadOne>
auto ReadStructList(const wynrpc::Rv_array& array, ReadOne readOne) {
    std::vector<decltype(readOne(std::declval<const wynrpc::Rv_struct&>()))> values;
    const int count = array.get_member_count();
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(readOne(*array.get_member_struct(i)));
    return values;
}

LearningState ReadLearningState(const std::string& name);

// ---- writing

// Empties the message and makes it a reply (type 1, a response) or a notification (type 0) named name.
void BeginReply(wynrpc::Message& message, std::int32_t type, std::string_view name);
// The lists' arrays write themselves to the wire straight from a copy of the list (SelfWrittenArray.h).
wynrpc::Rv_array* NewU32Array(const U32List& values);
wynrpc::Rv_prenamed_struct* NewAddressStruct(std::span<const std::uint8_t> bytes);
wynrpc::Rv_array* NewMacArray(const std::vector<MacBytes>& macs);
wynrpc::Rv_array* NewStateArray(const std::vector<LearningState>& states);

}  // namespace chassis::il::wire
