// Between the learning_1 messages as the chassis' wire code reads and writes them and the plain values
// of the learning engine. CIlRequestError for what the engine cannot work with (a stack without an
// Ethernet or IP layer, a target address that is neither IPv4 nor IPv6).
#pragma once

#include <ilwire/InterfaceStackReader.h>
#include <ilwire/WireTypes.h>

#include <vector>

#include "chassis/il/CInterfaceTable.h"
#include "chassis/il/LearningTypes.h"

namespace zel::chassis {

class CLearningWireMapping {
public:
    static InterfaceStack ToStack(const ::chassis::il::wire::InterfaceStack& stack);
    static std::vector<InterfaceStack> ToStacks(const std::vector<::chassis::il::wire::InterfaceStack>& stacks);
    // Hands each wire stack it is handed to add, mapped; add must outlive it.
    static ::chassis::il::wire::StackVisitor MappedTo(const CInterfaceTable::StackAdder& add);
    static AnyIpAddress ToAddress(const ::chassis::il::wire::TargetAddress& address);
    static LearningTarget ToTarget(const ::chassis::il::wire::InterfaceTarget& target);

    static ::chassis::il::wire::StateNotification ToWire(const StateNotice& notice);
    static ::chassis::il::wire::LearningResultResponse ToWire(const LearningResults& results);
};

}  // namespace zel::chassis
