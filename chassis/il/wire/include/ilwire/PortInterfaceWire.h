// The PortInterface_1 messages on the chassis side: the requests read strictly, and the response of
// MapIfBlockIndexToIfName written (ConfigInterfaces answers with WriteIlHandleListResponse, and
// DeleteInterfaces with WriteEmptyResponse).
#pragma once

#include <ilwire/InterfaceStackReader.h>
#include <ilwire/WireTypes.h>

#include <wynrpc/Message.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace chassis::il::wire {

std::vector<InterfaceStack> ReadPortInterfaceConfigInterfacesRequest(const wynrpc::Message& request);
// The same from the request's wire bytes, read as they come without decoding them into values.
std::vector<InterfaceStack> ReadPortInterfaceConfigInterfacesRequest(std::span<const std::uint8_t> request);
// The same, each stack handed to visit as it is read; the number of stacks.
std::uint32_t ReadPortInterfaceConfigInterfacesRequest(std::span<const std::uint8_t> request, const StackVisitor& visit);
U32List ReadPortInterfaceDeleteInterfacesRequest(const wynrpc::Message& request);
MapIfBlockIndexRequest ReadMapIfBlockIndexToIfNameRequest(const wynrpc::Message& request);

void WriteMapIfBlockIndexToIfNameResponse(wynrpc::Message& response, const std::vector<std::string>& ifNames);

}  // namespace chassis::il::wire
