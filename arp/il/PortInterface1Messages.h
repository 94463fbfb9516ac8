// The PortInterface_1 requests: the port's own interfaces for its tools (ping), and the mapping of
// interface block indexes to the names those tools use. Their responses are read by the shared list
// readers (ReadIlHandleList, ReadIfNameList).
#pragma once

#include "InterfaceStackWriter.h"

#include <wynrpc/Message.h>

#include <cstdint>
#include <vector>

void BuildPortInterfaceConfigInterfacesRequest(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy);
void BuildPortInterfaceDeleteInterfacesRequest(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                                               bool copy);
void BuildMapIfBlockIndexToIfNameRequest(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                                         const std::vector<std::uint32_t>& ifBlockIndexes, bool copy);
