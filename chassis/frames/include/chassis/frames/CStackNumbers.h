// Numbers the distinct VLAN stacks (tags or ids, outermost first) it is shown, or other values many
// share (an interface block's steps), so that whatever sits behind one (a neighbour, an interface, a
// probe) keeps its number, not a copy of it.
// Numbers start at 0, in the order the stacks are first shown, and are never reused.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace zel::chassis {

template <typename Stack>
class CStackNumbers {
public:
    // The stack's number, given it when first shown.
    std::uint32_t Number(const Stack& stack) {
        const auto [at, added] = m_numbers.try_emplace(stack, static_cast<std::uint32_t>(m_stacks.size()));
        if (added) m_stacks.push_back(stack);
        return at->second;
    }
    // None when the stack was never shown.
    std::optional<std::uint32_t> Find(const Stack& stack) const {
        const auto found = m_numbers.find(stack);
        return found == m_numbers.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
    }
    // The stack of a number this gave.
    const Stack& operator[](std::uint32_t number) const { return m_stacks[number]; }

private:
    std::map<Stack, std::uint32_t> m_numbers;
    std::vector<Stack> m_stacks;  // by number
};

}  // namespace zel::chassis
