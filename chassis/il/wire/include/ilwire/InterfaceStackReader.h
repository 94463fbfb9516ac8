// Reads the interface stacks of the ConfigInterfaces and UpdateInterfaces requests: every member of
// every layer by name and in order, every address of its exact width, and checks that each layer
// descriptor points at an element of its type's list. Each layer type's members come from one member
// table, which reads a decoded value and the wire bytes alike.
#pragma once

#include <ilwire/WireTypes.h>

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace chassis::il::wire {

InterfaceStack ReadInterfaceStack(const wynrpc::Rv_struct& stack);
std::vector<InterfaceStack> ReadInterfaceStackList(const wynrpc::Rv_array& stacks);

class StrictStreamReader;
// The list member name of r, read from the wire bytes.
std::vector<InterfaceStack> ReadInterfaceStackList(StrictStreamReader& r, std::string_view name);
// Takes each stack of a list as soon as it is read, so that a long list is never held whole, with the
// number of stacks in the list.
using StackVisitor = std::function<void(InterfaceStack&& stack, std::uint32_t count)>;
// The same list, each stack handed to visit; the number of stacks.
std::uint32_t ReadInterfaceStackList(StrictStreamReader& r, std::string_view name, const StackVisitor& visit);

}  // namespace chassis::il::wire
