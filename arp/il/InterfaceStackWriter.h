// The writers of interface stacks: one stack as a prenamed struct of thirteen lists (the layers'
// descriptors, then one list per layer type), each per-type interface as a struct whose member 0 is the
// shared head, each struct type written from one member table. The writer takes the struct to fill and
// the copy flag (passed on to every nested value) and returns the struct.
#pragma once

#include "DeferredStackList.h"

#include <core/IfSetupTypes.h>

#include <wynrpc/Message.h>
#include <wynrpc/Rv_enum.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_wire_writer.h>

#include <cstdint>
#include <vector>

// {IfType value, name}, ended by {0, nullptr}.
extern const wynrpc::Rvs_enum_pair g_ifTypeNames[];

using InterfaceStackList = std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t>;

// "ifStackList" holds the stacks (its own copy when copy is true, else the caller's, which must then
// outlive the message unchanged) and writes each stack's struct only while a reader visits it.
// The body that learning_1.ConfigInterfaces and PortInterface_1.ConfigInterfaces share: "ifStackList";
// the caller sets the request name.
void WriteInterfaceStackList(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy);
// The same, the message holding the list moved in and building each stack as it is written.
void WriteInterfaceStackList(wynrpc::Message& message, DeferredStackList&& stacks);
// The body of learning_1.UpdateInterfaces: "ifHandleList", then "ifStackList".
void WriteUpdateInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                               const InterfaceStackList& stacks, bool copy);
// The same, the message holding the list moved in and viewing the IL handles, which must outlive it.
void WriteUpdateInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                               DeferredStackList&& stacks);

using wynrpc::Rv_prenamed_struct;

Rv_prenamed_struct* WriteNetworkInterfaceStack(Rv_prenamed_struct* s, const IFSETUP_1_bll::NetworkInterfaceStack_t& stack,
                                               bool copy);
// The stack's struct as WriteNetworkInterfaceStack writes it, straight to the wire.
void EncodeNetworkInterfaceStack(wynrpc::Rv_wire_writer& wire, const IFSETUP_1_bll::NetworkInterfaceStack_t& stack);
