// The conventions every IL request follows and the pieces that several messages share.
//
// Every member lies in member group IL_GROUP. A request body starts with the group emptied and message
// type 0; its request name is "module.request". Readers find members by name and let the library's
// exceptions (a missing member, a member of another kind) pass to the caller.
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/Rv_array.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace il_values {

inline constexpr std::int32_t IL_GROUP = 1;

// Empties group IL_GROUP and makes the message a request (type 0).
void BeginRequestBody(wynrpc::Message& message);
// BeginRequestBody and the request name.
void BeginRequest(wynrpc::Message& message, std::string_view requestName);
// A u32 list member of group IL_GROUP.
void AddHandleList(wynrpc::Message& message, std::string_view name, const std::vector<std::uint32_t>& values,
                   bool copy);

// Replaces values by the list's elements in index order, each read with read(list, index).
template <typename T, typename Read>
void ReadArray(const wynrpc::Rv_array& list, std::vector<T>& values, Read read) {
    const int count = list.get_member_count();
    values.clear();
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(read(list, i));
}

inline std::uint32_t ReadU32Element(const wynrpc::Rv_array& list, int index) { return list.get_member_uint32(index); }

}  // namespace il_values

// The body of the two DeleteInterfaces requests: "ilHandleList"; the caller sets the request name.
void WriteDeleteInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles, bool copy);

// "ilHandleList" of a ConfigInterfaces response (learning_1 and PortInterface_1).
void ReadIlHandleList(const wynrpc::Message& response, std::vector<std::uint32_t>& ilHandles);
// "streamBlockSizes" of a learning_1.StartLearning response.
void ReadStreamBlockSizes(const wynrpc::Message& response, std::vector<std::uint32_t>& sizes);
// "ifNameList" of a PortInterface_1.MapIfBlockIndexToIfName response.
void ReadIfNameList(const wynrpc::Message& response, std::vector<std::string>& names);
