// What an apply of the configuration to the IL hands each of its handlers.
//
// For now it only says which apply it is (a number the apply command counts up); the objects an apply
// walks and records are not modelled yet.
#pragma once

#include <cstdint>

namespace zel::core {

class ApplyContext {
public:
    explicit ApplyContext(std::uint32_t applyId) : m_applyId(applyId) {}

    std::uint32_t GetApplyId() const { return m_applyId; }

private:
    std::uint32_t m_applyId;
};

}  // namespace zel::core
