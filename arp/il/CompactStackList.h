// Interface stacks as the learning record's ConfigInterfaces request keeps them until it is encoded:
// each stack's members packed one after the other into one block of bytes the list shares (a number in
// as few bytes as it needs, an empty list in one), where a full NetworkInterfaceStack_t holds thirteen
// lists, mostly empty, and a heap block for each list with layers. A stack is read back whole, and
// writes as the stack it was packed from (InterfaceStackLayout.h).
#pragma once

#include <core/IfSetupTypes.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class CompactStackList {
public:
    CompactStackList() = default;
    CompactStackList(std::initializer_list<IFSETUP_1_bll::NetworkInterfaceStack_t> stacks);

    // Room for count stacks; their bytes are guessed from the first stack's, once it is packed.
    void reserve(std::size_t count) { m_ends.reserve(count); }
    void push_back(const IFSETUP_1_bll::NetworkInterfaceStack_t& stack);
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    // Stack index read back into a scratch stack: valid until the next read, of any list.
    const IFSETUP_1_bll::NetworkInterfaceStack_t& operator[](std::size_t index) const;

private:
    // The bytes made at least size long.
    void Grow(std::size_t size);

    // The packed stacks, then room for more.
    std::vector<std::uint8_t> m_bytes;
    // Where each stack's bytes end.
    std::vector<std::size_t> m_ends;
};
