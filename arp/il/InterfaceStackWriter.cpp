/*
 * Turns interface stacks into the body of a request message. One recursive walk over the member
 * tables serves two outputs, a tree of prenamed structs and bytes straight to the wire:
 * WriteMembers calls AddValue for each table entry, and AddValue comes back to WriteMembers for a
 * struct or a list of structs. The body writers wrap the stacks in an array that is given a
 * function for each output and uses them later, so whatever the array only views must outlive the
 * message.
 */
#include "InterfaceStackWriter.h"

#include "AddressBytes.h"
#include "InterfaceStackLayout.h"
#include "MessageValues.h"
#include "Rv_written_struct_array.h"
#include "SharedMessageBodies.h"
#include "StructWriter.h"
#include "WireStructWriter.h"

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

using namespace IFSETUP_1_bll;
using il_values::StructWriter;

// The header declares this array without a size, so the {0, nullptr} entry marks its end and new
// types go before it. That extern declaration also gives the const array external linkage.
const wynrpc::Rvs_enum_pair g_ifTypeNames[] = {
    {IFTYPE_IPV6, "IPv6"}, {IFTYPE_IPV4, "IPv4"},   {IFTYPE_ETHII, "ETHII"},   {IFTYPE_VLAN, "VLAN"},
    {IFTYPE_MPLS, "MPLS"}, {IFTYPE_PPP, "PPP"},     {IFTYPE_PPPOE, "PPPOE"},   {IFTYPE_GRE, "GRE"},
    {IFTYPE_HDLC, "HDLC"}, {IFTYPE_WIMAX, "WIMAX"}, {IFTYPE_L2TPV2, "L2TPv2"}, {IFTYPE_ITAG, "ITAG"},
    {0, nullptr},
};

namespace {

using il_layout::Address;
using il_layout::Layout;

// The table's names, as the static null-terminated table a prenamed struct keeps.
template <typename T>
const char* const* NamesOf() {
    // Built once for each T, on the first call, and kept until the program ends, so a struct may
    // hold the pointer. IfDescriptor_t gives ifType, indexInList and nullptr: three slots, while
    // its MemberCount is 2.
    static const auto names = std::apply(
        [](const auto&... field) {
            return std::array<const char*, sizeof...(field) + 1>{field.name..., nullptr};
        },
        Layout<T>::members);
    return names.data();
}

template <typename T>
constexpr int MemberCount = static_cast<int>(std::tuple_size_v<std::remove_const_t<decltype(Layout<T>::members)>>);

// Each writes value as the next member of out (a StructWriter or a WireStructWriter).
template <typename Out, typename T>
void WriteMembers(Out& out, const T& value, bool copy);

template <typename Out, typename T>
requires std::is_arithmetic_v<T>
void AddValue(Out& out, T value, bool /*copy*/) { out.Add(value); }
// An enum is not arithmetic, so the overload above does not take an IfType; it goes out as text.
template <typename Out>
void AddValue(Out& out, IfType type, bool /*copy*/) { out.Add(wynrpc::rvs_enum_to_string(type, g_ifTypeNames)); }
template <typename Out, Address T>
void AddValue(Out& out, const T& address, bool copy) {
    // sizeof gives the byte count only while address is an array inside the struct; for a pointer
    // it would give the pointer's size.
    il_values::AddAddress(out, address.address, static_cast<int>(sizeof address.address), copy);
}
template <typename Out, typename T>
requires requires { Layout<T>::members; }
void AddValue(Out& out, const T& value, bool copy) {
    out.Struct(NamesOf<T>(), MemberCount<T>, [&](auto& s) { WriteMembers(s, value, copy); });
}
template <typename Out, typename T>
void AddValue(Out& out, const std::vector<T>& list, bool copy) {
    if constexpr (std::is_arithmetic_v<T>)
        out.Numbers(list, copy);
    else if constexpr (Address<T>)
        il_values::AddAddressList(out, list, copy);
    else
        out.StructList(list, NamesOf<T>(), MemberCount<T>,
                       [&](auto& s, const T& element) { WriteMembers(s, element, copy); });
}

template <typename Out, typename T>
void WriteMembers(Out& out, const T& value, bool copy) {
    // The comma fold runs left to right, which keeps the table's order. The AddValue overloads
    // must be declared above this point: argument-dependent lookup does not reach this unnamed
    // namespace, so one added below would not be found.
    std::apply([&](const auto&... field) { (AddValue(out, value.*field.target, copy), ...); }, Layout<T>::members);
}

// A deferred list builds each stack over the one before: its struct keeps copies of the lists.
Rv_prenamed_struct* WriteBuiltStack(Rv_prenamed_struct* s, const NetworkInterfaceStack_t& stack, bool /*copy*/) {
    return WriteNetworkInterfaceStack(s, stack, true);
}

// Each stack's struct is written only while a reader visits it, or encoded straight to the wire: the
// message holds the stacks, not the tree.
std::unique_ptr<wynrpc::Rv_array> NewStackList(const InterfaceStackList& stacks, bool copy) {
    return std::make_unique<wynrpc::Rv_written_struct_array<NetworkInterfaceStack_t>>(
        stacks, WriteNetworkInterfaceStack, EncodeNetworkInterfaceStack, copy);
}

std::unique_ptr<wynrpc::Rv_array> NewStackList(DeferredStackList&& stacks) {
    using DeferredStackArray = wynrpc::Rv_written_struct_array<NetworkInterfaceStack_t, DeferredStackList>;
    // Encoding needs no copying variant: a stack's bytes are written before the function returns,
    // and so before the next stack is built over it.
    return std::make_unique<DeferredStackArray>(std::move(stacks), WriteBuiltStack, EncodeNetworkInterfaceStack);
}

// Each holds the list until the message owns it: what is written before it may fail to allocate.
void WriteStackListBody(wynrpc::Message& message, std::unique_ptr<wynrpc::Rv_array> stackList) {
    il_values::BeginRequestBody(message);
    message.add_member_and_own(il_values::IL_GROUP, "ifStackList", stackList.release());
}

void WriteUpdateBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles, bool copy,
                     std::unique_ptr<wynrpc::Rv_array> stackList) {
    il_values::BeginRequestBody(message);
    il_values::AddHandleList(message, "ifHandleList", ilHandles, copy);
    message.add_member_and_own(il_values::IL_GROUP, "ifStackList", stackList.release());
}

}  // namespace

void WriteInterfaceStackList(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy) {
    WriteStackListBody(message, NewStackList(stacks, copy));
}

void WriteInterfaceStackList(wynrpc::Message& message, DeferredStackList&& stacks) {
    WriteStackListBody(message, NewStackList(std::move(stacks)));
}

void WriteUpdateInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                               const InterfaceStackList& stacks, bool copy) {
    WriteUpdateBody(message, ilHandles, copy, NewStackList(stacks, copy));
}

void WriteUpdateInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                               DeferredStackList&& stacks) {
    WriteUpdateBody(message, ilHandles, false, NewStackList(std::move(stacks)));
}

Rv_prenamed_struct* WriteNetworkInterfaceStack(Rv_prenamed_struct* s, const NetworkInterfaceStack_t& stack, bool copy) {
    StructWriter writer(s, NamesOf<NetworkInterfaceStack_t>());
    WriteMembers(writer, stack, copy);
    return writer.Done();
}

void EncodeNetworkInterfaceStack(wynrpc::Rv_wire_writer& wire, const NetworkInterfaceStack_t& stack) {
    il_values::WireStructWriter writer(wire);
    // AddValue rather than WriteMembers, because the stack's own struct has still to be opened
    // with its names and count; WriteNetworkInterfaceStack is handed one already. Nothing needs
    // copying, as the values are written during the call.
    AddValue(writer, stack, false);
}
