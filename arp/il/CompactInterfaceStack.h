// An interface stack as the learning record keeps it until its request is encoded: the layers'
// descriptors and only the per-type lists that have a layer, each of its exact size (a full
// NetworkInterfaceStack_t holds thirteen lists, mostly empty). Made from a full stack, it is written as
// the same struct with the same bytes (InterfaceStackWriter.h).
#pragma once

#include <core/IfSetupTypes.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class CompactInterfaceStack {
public:
    CompactInterfaceStack() = default;
    // Implicit: wherever a full stack is given, its compact form is kept (its lists copied, or moved
    // from a stack given up).
    CompactInterfaceStack(const IFSETUP_1_bll::NetworkInterfaceStack_t& stack) { Take(stack); }
    CompactInterfaceStack(IFSETUP_1_bll::NetworkInterfaceStack_t&& stack) { Take(std::move(stack)); }

    // The list of T's of the full stack: the descriptors, or the layers of one type (empty when none).
    template <typename T>
    const std::vector<T>& List() const {
        if constexpr (std::is_same_v<T, IFSETUP_1_bll::IfDescriptor_t>) {
            return m_descriptors;
        } else {
            constexpr std::size_t alternative = AlternativeOf<T>(static_cast<const LayerList*>(nullptr));
            if (const std::uint8_t at = m_listAt[alternative]; at != kAbsent) return std::get<alternative>(ListAt(at));
            static const std::vector<T> none;
            return none;
        }
    }

private:
    using Stack = IFSETUP_1_bll::NetworkInterfaceStack_t;
    // One alternative for each of the full stack's layer lists, in its members' order.
    template <typename Members>
    struct ListsOf;
    template <typename... T>
    struct ListsOf<std::tuple<std::vector<T> Stack::*...>> {
        using type = std::variant<std::vector<T>...>;
    };
    static constexpr const auto& kLayerLists = IFSETUP_1_bll::kLayerLists;
    using LayerList = ListsOf<std::remove_cvref_t<decltype(kLayerLists)>>::type;

    static std::size_t PresentListCount(const Stack& stack) {
        return std::apply([&](auto... list) { return (((stack.*list).empty() ? 0u : 1u) + ...); }, kLayerLists);
    }

    // The index of the list of T's among LayerList's alternatives.
    template <typename T, typename... Lists>
    static constexpr std::size_t AlternativeOf(const std::variant<Lists...>* /*lists*/) {
        constexpr bool same[] = {std::is_same_v<std::vector<T>, Lists>...};
        std::size_t alternative = 0;
        while (!same[alternative]) ++alternative;
        return alternative;
    }

    // Each member of the full stack is taken once, so a stack given up gives each of its lists.
    template <typename FullStack>
    void Take(FullStack&& stack) {
        m_descriptors = std::forward<FullStack>(stack).ifDescriptors;
        const std::size_t present = PresentListCount(stack);
        if (present > kListsInPlace) m_moreLists.reserve(present - kListsInPlace);
        std::apply([&](auto... list) { (Keep(std::forward<FullStack>(stack).*list), ...); }, kLayerLists);
    }

    template <typename Layers>
    void Keep(Layers&& layers) {
        using List = std::remove_cvref_t<Layers>;
        if (layers.empty()) return;
        m_listAt[AlternativeOf<typename List::value_type>(static_cast<const LayerList*>(nullptr))] = m_listCount;
        if (m_listCount < kListsInPlace)
            m_listsInPlace[m_listCount].template emplace<List>(std::forward<Layers>(layers));
        else
            m_moreLists.emplace_back(std::in_place_type<List>, std::forward<Layers>(layers));
        ++m_listCount;
    }

    const LayerList& ListAt(std::uint8_t at) const {
        return at < kListsInPlace ? m_listsInPlace[at] : m_moreLists[at - kListsInPlace];
    }

    // An IP layer over Ethernet, the common stack, needs no block for its lists.
    static constexpr std::size_t kListsInPlace = 2;
    static constexpr std::uint8_t kAbsent = 0xFF;

    std::vector<IFSETUP_1_bll::IfDescriptor_t> m_descriptors;
    // The lists with layers, in the order of the full stack's members: the first in place, the rest after.
    std::array<LayerList, kListsInPlace> m_listsInPlace;
    std::vector<LayerList> m_moreLists;
    std::uint8_t m_listCount = 0;
    // Each alternative's place among the lists, kAbsent for a type without layers.
    std::array<std::uint8_t, std::variant_size_v<LayerList>> m_listAt = Absent();

    static constexpr std::array<std::uint8_t, std::variant_size_v<LayerList>> Absent() {
        std::array<std::uint8_t, std::variant_size_v<LayerList>> all{};
        all.fill(kAbsent);
        return all;
    }
};
