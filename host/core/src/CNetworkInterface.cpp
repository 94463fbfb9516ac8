/*
 * Walks interface layers from the top one down and presents the stack in three forms: a list of
 * objects, a set of IL structs, and encapsulation names. Each step down follows the stacked-on
 * relation through GetStackedOnInterface. For the struct form, each layer appends itself through
 * AppendToILStack and takes its common fields from GETILHead. The name methods build on the object
 * list. A non-null route descriptor is refused with an exception.
 */
#include <core/CNetworkInterface.h>

#include <framework/CZelRunTimeError.h>
#include <framework/HostClass.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace zel::core {

namespace {

using framework::HostProperty;

// Null is the one accepted value; callers run this before they touch their output, so a refusal
// leaves it unchanged.
void RefuseRoute(const void* routeDescriptor) {
    if (routeDescriptor != nullptr) throw framework::CZelRunTimeError("interface stacks over routes are not modelled");
}

// Every list emptied with its room kept: a stack filled again and again into one struct allocates only
// for a layer more than before.
void EmptyKeepingRoom(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) {
    stack.ifDescriptors.clear();
    // Expands to one clear per member pointer in kLayerLists. A layer list that is not named there
    // would keep its layers from the previous fill.
    std::apply([&](auto... list) { ((stack.*list).clear(), ...); }, IFSETUP_1_bll::kLayerLists);
}

// The object as an interface when its C++ type is one, as a dynamic cast would find. The cast's verdict
// is kept per C++ type: a walk down a stack would otherwise search the class hierarchy at every layer.
CNetworkInterface* AsInterface(framework::CScriptable* object) {
    static std::vector<const std::type_info*> interfaceTypes;
    if (object == nullptr) return nullptr;
    const std::type_info* type = &typeid(*object);
    // A type_info found at another address merely misses this list and takes the dynamic_cast
    // below. On a hit the static_cast is valid, since an object of exactly this type has passed
    // that cast before.
    if (std::find(interfaceTypes.begin(), interfaceTypes.end(), type) != interfaceTypes.end())
        return static_cast<CNetworkInterface*>(object);
    auto* interface = dynamic_cast<CNetworkInterface*>(object);
    // Failures are not kept, so an object that is no interface is searched again each time.
    if (interface != nullptr) interfaceTypes.push_back(type);
    return interface;
}

}  // namespace

const framework::CMetaClass& CNetworkInterface::GetMetaClassStatic() {
    // Abstract: only the per-type layers are made.
    static const framework::HostClass hostClass(
        CLASS_ID, "NetworkInterface", CNetworkEndpoint::GetMetaClassStatic(), nullptr,
        {HostProperty::Single<std::uint32_t>(PROP_IF_COUNT_PER_LOWER_IF, "IfCountPerLowerIf", 1),
         HostProperty::Single<std::uint32_t>(PROP_IF_RECYCLE_COUNT, "IfRecycleCount", 0),
         HostProperty::Single<std::uint32_t>(PROP_TOTAL_COUNT, "TotalCount", 1),
         HostProperty::Single<std::uint32_t>(PROP_AFFILIATED_INTERFACE, "AffiliatedInterface", 0),
         HostProperty::Single<bool>(PROP_IS_RANGE, "IsRange", false),
         HostProperty::Single<bool>(PROP_IS_DIRECTLY_CONNECTED, "IsDirectlyConnected", true),
         HostProperty::Single<std::uint32_t>(PROP_IL_HANDLE, "IlHandle", 0)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CNetworkInterface::GetMetaClass() const { return GetMetaClassStatic(); }

// Gives null at the bottom of the stack, which ends the walks.
CNetworkInterface* CNetworkInterface::GetStackedOnInterface() const {
    return AsInterface(GetObject(CLASS_ID, {0, RELATION_STACKED_ON}));
}

// Fills layers from this interface downwards, replacing what was in it. With a filter, layers of
// other classes are left out but the walk still goes on beneath them.
void CNetworkInterface::GetNetworkInterfaceStack(std::vector<CNetworkInterface*>& layers, const void* routeDescriptor,
                                                 const framework::ClassId* classFilter) const {
    RefuseRoute(routeDescriptor);
    layers.clear();
    std::vector<const CNetworkInterface*> walked;
    for (const CNetworkInterface* layer = this; layer != nullptr; layer = layer->GetStackedOnInterface()) {
        // Compares against the walked layers rather than the output, so a loop is noticed even
        // when the filter leaves its layers out. Without this check a loop would never end.
        if (std::find(walked.begin(), walked.end(), layer) != walked.end()) {
            throw framework::CZelRunTimeError("interface stack of " + GetName() + " loops back to " + layer->GetName());
        }
        walked.push_back(layer);
        if (classFilter == nullptr || layer->IsTypeOf(*classFilter)) layers.push_back(const_cast<CNetworkInterface*>(layer));
    }
}

bool CNetworkInterface::GetNetworkInterfaceStackAsILStructs(IFSETUP_1_bll::NetworkInterfaceStack_t& stack,
                                                            const void* routeDescriptor,
                                                            const framework::ClassId* classFilter) const {
    RefuseRoute(routeDescriptor);
    EmptyKeepingRoom(stack);
    // The virtual call lets each layer pick its own list in the struct.
    ForEachLayer([&](const CNetworkInterface& layer) {
        if (classFilter == nullptr || layer.IsTypeOf(*classFilter)) layer.AppendToILStack(stack);
    });
    // The result is always true; a refused route is reported by exception instead.
    return true;
}

IFSETUP_1_bll::NetworkInterface_t CNetworkInterface::GetILHead() const {
    IFSETUP_1_bll::NetworkInterface_t head;
    head.EmulatedIf.IsRange = GetBool(PROP_IS_RANGE);
    head.EmulatedIf.IsDirectlyConnected = GetBool(PROP_IS_DIRECTLY_CONNECTED);
    head.IfCountPerLowerIf = GetU32(PROP_IF_COUNT_PER_LOWER_IF);
    head.IfRecycleCount = GetU32(PROP_IF_RECYCLE_COUNT);
    head.TotalCount = GetU32(PROP_TOTAL_COUNT);
    // The handle comes from the object itself, not from the IlHandle property.
    head.BllHandle = GetObjectHandle();
    head.AffiliatedInterface = GetU32(PROP_AFFILIATED_INTERFACE);
    return head;
}

namespace {

// Joins class names from index from to the bottom: classes Top, Mid and Low give "Top/Mid/Low"
// from 0 and "Mid/Low" from 1.
std::string EncapOf(const std::vector<CNetworkInterface*>& layers, std::size_t from) {
    std::string name;
    for (std::size_t i = from; i < layers.size(); ++i)
        name += (i == from ? "" : "/") + layers[i]->GetMetaClass().GetName();
    return name;
}

}  // namespace

std::string CNetworkInterface::GetEncapName() const {
    std::vector<CNetworkInterface*> layers;
    GetNetworkInterfaceStack(layers);
    return EncapOf(layers, 0);
}

// Gives the name of every tail of the stack, so for Top over Mid over Low the set holds
// "Top/Mid/Low", "Mid/Low" and "Low".
std::set<std::string> CNetworkInterface::GetEncapNames() const {
    std::vector<CNetworkInterface*> layers;
    GetNetworkInterfaceStack(layers);
    std::set<std::string> names;
    for (std::size_t from = 0; from < layers.size(); ++from) names.insert(EncapOf(layers, from));
    return names;
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCNetworkInterface = CNetworkInterface::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
