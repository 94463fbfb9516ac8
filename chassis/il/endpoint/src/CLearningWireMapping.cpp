/*
 * Converts in both directions between wire structures and engine values, keeping no state of its
 * own. Inbound, interface stacks and target addresses become plain values, and what has no
 * counterpart is refused with CIlRequestError. Outbound, notices and results are spread over
 * parallel wire lists, stream blocks in one group and interfaces in another.
 */
#include "chassis/il/CLearningWireMapping.h"

#include <algorithm>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {
namespace {

namespace wire = ::chassis::il::wire;

// The two overloads let TakeIpLayer serve both address families with one body.
AnyIpAddress FromBytes(const wire::Ipv4Bytes& bytes) { return common::CIpAddress(bytes); }
AnyIpAddress FromBytes(const wire::Ipv6Bytes& bytes) { return common::CIpv6Address(bytes); }

template <typename Layer>
void TakeIpLayer(const Layer& layer, InterfaceStack& stack) {
    stack.address = FromBytes(layer.address);
    stack.addressStep = FromBytes(layer.addrStep);
    stack.gatewayStep = FromBytes(layer.gatewayStep);
    // A total count of 0 is taken as one interface: 0 gives 1, while 5 stays 5.
    stack.count = std::max<std::uint32_t>(layer.head.totalCount, 1);
}

wire::TargetAddress ToWireAddress(const AnyIpAddress& address) {
    wire::TargetAddress target;
    target.kind = IsIpv6(address) ? wire::TargetKind::Ipv6 : wire::TargetKind::Ipv4;
    std::visit([&target](const auto& ip) { std::copy(ip.Data(), ip.Data() + ip.Size(), target.bytes.begin()); }, address);
    return target;
}

// Entry i of the three lists describes the same item, so each item adds exactly one entry to each.
// The MAC is added whatever the item's state, or the later entries would shift. The id is a stream
// block index or an interface handle, depending on the list the caller passes.
void AppendItems(const std::vector<ItemState>& items, wire::U32List& ids, std::vector<wire::LearningState>& states,
                 std::vector<wire::MacBytes>& macs) {
    for (const ItemState& item : items) {
        ids.push_back(item.id);
        states.push_back(item.state);
        macs.push_back(item.learnedMac.GetBytes());
    }
}

// Ids, states and entries stay parallel as in AppendItems; the address and MAC lists inside an
// entry may differ in length, or be empty.
void AppendResults(const std::vector<ItemResult>& results, wire::U32List& ids,
                   std::vector<wire::LearningState>& states, std::vector<wire::LearnedEntry>& entries) {
    for (const ItemResult& result : results) {
        ids.push_back(result.id);
        states.push_back(result.state);
        wire::LearnedEntry entry;
        std::transform(result.sourceAddresses.begin(), result.sourceAddresses.end(),
                       std::back_inserter(entry.sourceAddressList), ToWireAddress);
        std::transform(result.targetAddresses.begin(), result.targetAddresses.end(),
                       std::back_inserter(entry.targetAddressList), ToWireAddress);
        for (const common::CMacAddress& mac : result.learnedMacs) {
            entry.learnedMacList.push_back(mac.GetBytes());
        }
        entries.push_back(std::move(entry));
    }
}

}  // namespace

// Takes the first Ethernet layer and the first IP layer of the stack; where both IP versions are
// present, IPv4 wins and the IPv6 layer is ignored.
InterfaceStack CLearningWireMapping::ToStack(const wire::InterfaceStack& stack) {
    // Checked before front() is called, which is undefined on an empty list.
    if (stack.ethII.empty()) {
        throw CIlRequestError("interface stack without an Ethernet layer");
    }
    InterfaceStack result;
    result.mac = common::CMacAddress(stack.ethII.front().sourceMac);
    result.macStep = common::CMacAddress(stack.ethII.front().srcMacStep);
    if (!stack.ipv4.empty()) {
        TakeIpLayer(stack.ipv4.front(), result);
    } else if (!stack.ipv6.empty()) {
        TakeIpLayer(stack.ipv6.front(), result);
    } else {
        throw CIlRequestError("interface stack without an IPv4 or IPv6 layer");
    }
    // Layers come top first; the VLAN layer nearest the Ethernet layer is the outermost tag.
    for (auto layer = stack.layers.rbegin(); layer != stack.layers.rend(); ++layer) {
        // Walking backwards puts the outermost tag first: layers IPv4, VLAN 1, VLAN 0, Ethernet
        // give the tags VLAN 0, VLAN 1. A VLAN layer whose index lies outside the list is skipped
        // without an error.
        if (layer->type == wire::LayerType::Vlan && layer->indexInList < stack.vlan.size()) {
            const wire::VlanLayer& vlan = stack.vlan[layer->indexInList];
            // A TPID of 0 stands for the 802.1Q default. The VLAN id keeps its low 12 bits, so
            // 0x1064 becomes 0x064, which is 100.
            result.vlans.push_back(CVlanTag{vlan.tpid != 0 ? vlan.tpid : CVlanTag::TPID_8021Q, vlan.priority,
                                            vlan.cfi != 0, static_cast<std::uint16_t>(vlan.vlanId & 0x0FFFu)});
        }
    }
    return result;
}

std::vector<InterfaceStack> CLearningWireMapping::ToStacks(const std::vector<wire::InterfaceStack>& stacks) {
    std::vector<InterfaceStack> result;
    result.reserve(stacks.size());
    // A stack that does not map throws out of the whole call, so callers get all the stacks or
    // none.
    std::transform(stacks.begin(), stacks.end(), std::back_inserter(result), ToStack);
    return result;
}

wire::StackVisitor CLearningWireMapping::MappedTo(const CInterfaceTable::StackAdder& add) {
    // Each stack is mapped just before it is added, so when one is refused the stacks before it
    // have already been handed to add.
    return [&add](wire::InterfaceStack&& stack, std::uint32_t count) { add(ToStack(stack), count); };
}

AnyIpAddress CLearningWireMapping::ToAddress(const wire::TargetAddress& address) {
    switch (address.kind) {
    // Reads the leading four bytes only; whatever follows them in the field is ignored for IPv4.
    case wire::TargetKind::Ipv4: return common::CIpAddress::FromBytes(address.bytes.data());
    case wire::TargetKind::Ipv6: return common::CIpv6Address(address.bytes);
    default: throw CIlRequestError("target address neither IPv4 nor IPv6");
    }
}

LearningTarget CLearningWireMapping::ToTarget(const wire::InterfaceTarget& target) {
    return LearningTarget{target.ifHandle, ToAddress(target.targetAddress)};
}

// The interfaces go to lists of their own, so a stream block index and an interface handle of
// equal value cannot be confused.
wire::StateNotification CLearningWireMapping::ToWire(const StateNotice& notice) {
    wire::StateNotification result;
    result.bllAsyncNotifierId = notice.notifierId;
    AppendItems(notice.streamBlocks, result.streamBlockIndexList, result.streamBlockLearningStateList,
                result.streamBlockLearnedMacList);
    AppendItems(notice.interfaces, result.ifHandleList, result.ifLearningStateList, result.ifLearnedMacList);
    return result;
}

wire::LearningResultResponse CLearningWireMapping::ToWire(const LearningResults& results) {
    wire::LearningResultResponse result;
    AppendResults(results.streamBlocks, result.streamIndexList, result.streamLearningStateList,
                  result.streamLearningResultList);
    AppendResults(results.interfaces, result.ifHandleList, result.ifLearningStateList, result.ifLearningResultList);
    return result;
}

}  // namespace zel::chassis
