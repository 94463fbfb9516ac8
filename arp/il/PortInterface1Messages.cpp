/*
 * Turns plain caller lists into ready port interface requests, using the body writers and list
 * helpers shared with other messages. The copy flag is passed through unchanged to each list
 * written.
 */
#include "PortInterface1Messages.h"

#include "SharedMessageBodies.h"

void BuildPortInterfaceConfigInterfacesRequest(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy) {
    WriteInterfaceStackList(message, stacks, copy);
    message.set_request_name("PortInterface_1.ConfigInterfaces");
}

void BuildPortInterfaceDeleteInterfacesRequest(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                                               bool copy) {
    WriteDeleteInterfacesBody(message, ilHandles, copy);
    message.set_request_name("PortInterface_1.DeleteInterfaces");
}

void BuildMapIfBlockIndexToIfNameRequest(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                                         const std::vector<std::uint32_t>& ifBlockIndexes, bool copy) {
    // Has to come before the lists: it empties the member group, so a list added earlier would be
    // dropped.
    il_values::BeginRequest(message, "PortInterface_1.MapIfBlockIndexToIfName");
    il_values::AddHandleList(message, "ifHandleList", ilHandles, copy);
    il_values::AddHandleList(message, "ifBlockIndexList", ifBlockIndexes, copy);
}
