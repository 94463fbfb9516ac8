// core::CNetworkInterface ("NetworkInterface"): one layer of an emulated device's interface stack.
//
// Models the layers and their order: each interface is stacked on the one below it (relation
// RELATION_STACKED_ON, direction 0 from the upper layer), and the stack of an interface is the interface
// itself followed by every layer below it, the layer nearest the wire last. A device holds its interfaces
// through RELATION_DEVICE_INTERFACES (direction 0 from the device). Carries the counts of the IL head
// and the interface's IL handle. Leaves out routes (a route descriptor must be null) and interface blocks.
#pragma once

#include <core/CNetworkEndpoint.h>
#include <core/IfSetupTypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel::core {

class CNetworkInterface : public CNetworkEndpoint {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0100B000;
    static constexpr framework::PropId PROP_IF_COUNT_PER_LOWER_IF = 0x0100B001;
    static constexpr framework::PropId PROP_IF_RECYCLE_COUNT = 0x0100B002;
    static constexpr framework::PropId PROP_TOTAL_COUNT = 0x0100B003;
    static constexpr framework::PropId PROP_AFFILIATED_INTERFACE = 0x0100B004;
    static constexpr framework::PropId PROP_IS_RANGE = 0x0100B005;
    static constexpr framework::PropId PROP_IS_DIRECTLY_CONNECTED = 0x0100B006;
    static constexpr framework::PropId PROP_IL_HANDLE = 0x0100B007;

    static constexpr framework::RelationId RELATION_DEVICE_INTERFACES = 0x01000004;
    static constexpr framework::RelationId RELATION_STACKED_ON = 0x01000007;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    // The IL's index of the interface on its port; 0 while the IL does not know it.
    std::uint32_t GetIlHandle() const { return GetU32(PROP_IL_HANDLE); }
    void SetIlHandle(std::uint32_t handle) { Set(PROP_IL_HANDLE, handle); }

    // Puts this interface on top of lower.
    void StackOn(CNetworkInterface& lower) { AddObject(lower, {0, RELATION_STACKED_ON}); }
    // The interface directly below; null for the layer nearest the wire.
    CNetworkInterface* GetStackedOnInterface() const;

    // This interface and every layer below it, top first, the layer nearest the wire last; with a class
    // filter only the layers of that class (or a subclass). CZelRunTimeError when the layers loop or a
    // route descriptor is given.
    void GetNetworkInterfaceStack(std::vector<CNetworkInterface*>& layers, const void* routeDescriptor = nullptr,
                                  const framework::ClassId* classFilter = nullptr) const;
    // Calls visit with this interface and then each layer below it, walking the layers in place.
    // CZelRunTimeError when the layers loop, once the first of them (a shallow stack's worth) were visited.
    template <typename Visit>
    void ForEachLayer(Visit visit) const;
    // Replaces stack by the IL structures of GetNetworkInterfaceStack's layers, in the same order; on
    // CZelRunTimeError stack holds the layers walked before.
    bool GetNetworkInterfaceStackAsILStructs(IFSETUP_1_bll::NetworkInterfaceStack_t& stack,
                                             const void* routeDescriptor = nullptr,
                                             const framework::ClassId* classFilter = nullptr) const;

    // The class names of the stack, top first, joined by "/" ("Ipv4If/VlanIf/EthIIIf").
    std::string GetEncapName() const override;
    // The encapsulation names of this layer and of each layer below it.
    std::set<std::string> GetEncapNames() const override;

    // The IL head of this layer.
    IFSETUP_1_bll::NetworkInterface_t GetILHead() const;
    // Appends this layer's structure and descriptor to stack.
    virtual void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const = 0;

protected:
    CNetworkInterface() = default;

private:
    // Deeper than any stack the host builds: a walk that gets this far may loop.
    static constexpr std::size_t kShallowStack = 16;
};

template <typename Visit>
void CNetworkInterface::ForEachLayer(Visit visit) const {
    std::size_t depth = 0;
    for (const CNetworkInterface* layer = this; layer != nullptr; layer = layer->GetStackedOnInterface()) {
        if (++depth > kShallowStack) {
            // Only a deep stack takes the full walk, which refuses a loop.
            std::vector<CNetworkInterface*> layers;
            GetNetworkInterfaceStack(layers);
            for (std::size_t i = kShallowStack; i < layers.size(); ++i) visit(*layers[i]);
            return;
        }
        visit(*layer);
    }
}

}  // namespace zel::core
