// Interface stacks as the learning record's ConfigInterfaces request holds them until it is encoded:
// the handles of their interfaces, each stack built from its interface only when it is read, into the
// one stack the list keeps with its lists' room. Neither the stacks nor a packed copy of them are held
// beside the request's bytes. The list views the handles, which must outlive it unchanged; a stack
// that cannot be built reads as the builder left it, so the record sends only stacks it has checked.
#pragma once

#include <core/IfSetupTypes.h>

#include <cstddef>
#include <cstdint>
#include <span>

class DeferredStackList {
public:
    // Fills stack with the stack of the interface of that handle; false when it cannot.
    using Builder = bool (*)(std::uint32_t handle, IFSETUP_1_bll::NetworkInterfaceStack_t& stack);

    DeferredStackList(std::span<const std::uint32_t> handles, Builder build) : m_handles(handles), m_build(build) {}

    std::size_t size() const { return m_handles.size(); }
    bool empty() const { return m_handles.empty(); }
    // Stack index, built over the one read before: valid until the next read.
    const IFSETUP_1_bll::NetworkInterfaceStack_t& operator[](std::size_t index) const {
        static_cast<void>(m_build(m_handles[index], m_built));
        return m_built;
    }

private:
    std::span<const std::uint32_t> m_handles;
    Builder m_build;
    mutable IFSETUP_1_bll::NetworkInterfaceStack_t m_built;
};
