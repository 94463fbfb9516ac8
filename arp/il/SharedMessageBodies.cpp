/*
 * Holds the common steps for writing request bodies and reading list responses. A writer first
 * resets the message through BeginRequestBody and then adds its lists; a reader looks up an array
 * by name and copies its elements into the caller's vector.
 */
#include "SharedMessageBodies.h"

#include "MessageValues.h"

#include <wynrpc/Rv_array.h>

namespace il_values {

void BeginRequestBody(wynrpc::Message& message) {
    message.clear(IL_GROUP);
    message.set_msg_type(wynrpc::MSG_TYPE_REQUEST);
}

void BeginRequest(wynrpc::Message& message, std::string_view requestName) {
    BeginRequestBody(message);
    message.set_request_name(requestName);
}

void AddHandleList(wynrpc::Message& message, std::string_view name, const std::vector<std::uint32_t>& values,
                   bool copy) {
    // The list is built inside a callback because the arena it is given arrives only as the
    // callback's argument.
    AddMemberValue(message, IL_GROUP, name,
                   [&](wynrpc::Rv_arena* arena) { return NewNumberList(values, copy, arena); });
}

}  // namespace il_values

namespace {

template <typename T, typename Read>
void ReadList(const wynrpc::Message& response, std::string_view name, std::vector<T>& values, Read read) {
    // A missing member throws before values is touched. An element of the wrong kind throws
    // midway: if index 2 fails, values holds just the first two new elements.
    il_values::ReadArray(*response.get_member_array(il_values::IL_GROUP, name), values, read);
}

}  // namespace

void WriteDeleteInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles, bool copy) {
    il_values::BeginRequestBody(message);
    il_values::AddHandleList(message, "ilHandleList", ilHandles, copy);
}

void ReadIlHandleList(const wynrpc::Message& response, std::vector<std::uint32_t>& ilHandles) {
    ReadList(response, "ilHandleList", ilHandles, il_values::ReadU32Element);
}

void ReadStreamBlockSizes(const wynrpc::Message& response, std::vector<std::uint32_t>& sizes) {
    ReadList(response, "streamBlockSizes", sizes, il_values::ReadU32Element);
}

void ReadIfNameList(const wynrpc::Message& response, std::vector<std::string>& names) {
    ReadList(response, "ifNameList", names,
             [](const wynrpc::Rv_array& list, int index) { return list.get_member_string(index); });
}
