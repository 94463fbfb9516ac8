// Interface stacks as the learning record's ConfigInterfaces and UpdateInterfaces requests hold them until encoded:
// the handles of their interfaces, each stack built from its interface only when it is read, into the
// one stack the list keeps with its lists' room. Neither the stacks nor a packed copy of them are held
// beside the request's bytes. The list views the handles, which must outlive it unchanged. The record
// sends only stacks it has checked: one that cannot be built all the same fails the encoding, rather
// than go out as another interface's stack.
#pragma once

#include <core/IfSetupTypes.h>
#include <wynrpc/Rv_exception.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class DeferredStackList {
public:
    // Fills stack with the stack of the interface of that handle; false when it cannot.
    using Builder = bool (*)(std::uint32_t handle, IFSETUP_1_bll::NetworkInterfaceStack_t& stack);

    DeferredStackList(std::span<const std::uint32_t> handles, Builder build) : m_handles(handles), m_build(build) {}

    std::size_t size() const { return m_handles.size(); }
    bool empty() const { return m_handles.empty(); }
    // Stack index, built over the one read before: valid until the next read.
    const IFSETUP_1_bll::NetworkInterfaceStack_t& operator[](std::size_t index) const {
        if (!m_build(m_handles[index], m_built))
            throw wynrpc::Rv_exception("the stack of interface " + std::to_string(m_handles[index]) +
                                       " could not be built as its request was encoded");
        return m_built;
    }

private:
    std::span<const std::uint32_t> m_handles;
    Builder m_build;
    mutable IFSETUP_1_bll::NetworkInterfaceStack_t m_built;
};
