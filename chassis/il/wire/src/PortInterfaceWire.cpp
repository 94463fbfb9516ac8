/*
 * Reads the PortInterface_1 requests and writes the response that carries interface names.
 * ConfigInterfaces can be read from a message, from raw bytes into a vector, or from raw bytes
 * through a visitor, and all three use ReadInterfaceStackList on the ifStackList member. The
 * message readers follow one order: RequestBody, the members, then Finish.
 */
#include <ilwire/PortInterfaceWire.h>

#include <ilwire/InterfaceStackReader.h>
#include <ilwire/WireValues.h>

#include <memory>

namespace chassis::il::wire {

std::vector<InterfaceStack> ReadPortInterfaceConfigInterfacesRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "PortInterface_1.ConfigInterfaces");
    std::vector<InterfaceStack> stacks = ReadInterfaceStackList(r.Array("ifStackList"));
    r.Finish();
    return stacks;
}

std::vector<InterfaceStack> ReadPortInterfaceConfigInterfacesRequest(std::span<const std::uint8_t> request) {
    return ReadRequestBytes(request, "PortInterface_1.ConfigInterfaces",
                            [](StrictStreamReader& r) { return ReadInterfaceStackList(r, "ifStackList"); });
}

// Stacks go to the visitor during reading and are not collected; the return value is the number
// ReadInterfaceStackList gives back.
std::uint32_t ReadPortInterfaceConfigInterfacesRequest(std::span<const std::uint8_t> request, const StackVisitor& visit) {
    return ReadRequestBytes(request, "PortInterface_1.ConfigInterfaces",
                            [&visit](StrictStreamReader& r) { return ReadInterfaceStackList(r, "ifStackList", visit); });
}

U32List ReadPortInterfaceDeleteInterfacesRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "PortInterface_1.DeleteInterfaces");
    U32List handles = ReadU32List(r.Array("ilHandleList"));
    r.Finish();
    return handles;
}

// Both lists are returned as read, without comparing their lengths.
MapIfBlockIndexRequest ReadMapIfBlockIndexToIfNameRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "PortInterface_1.MapIfBlockIndexToIfName");
    MapIfBlockIndexRequest map;
    map.ifHandleList = ReadU32List(r.Array("ifHandleList"));
    map.ifBlockIndexList = ReadU32List(r.Array("ifBlockIndexList"));
    r.Finish();
    return map;
}

// Names keep the order of the input, and an empty input still sends ifNameList, as an empty array.
void WriteMapIfBlockIndexToIfNameResponse(wynrpc::Message& response, const std::vector<std::string>& ifNames) {
    BeginReply(response, wynrpc::MSG_TYPE_RESPONSE, "PortInterface_1.MapIfBlockIndexToIfName");
    auto names = std::make_unique<wynrpc::Rv_array>();
    for (const std::string& name : ifNames) names->add_member(std::string_view(name));
    response.add_member_and_own(IL_GROUP, "ifNameList", names.release());
}

}  // namespace chassis::il::wire
