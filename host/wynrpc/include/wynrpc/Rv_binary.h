// Rv_binary: an opaque run of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wynrpc/Rv_value.h>

namespace wynrpc {

// Keeps its own copy of a byte run and passes it through the common value interface, so copying,
// comparing and visiting need no knowledge of the content.
class Rv_binary final : public Rv_value {
public:
    Rv_binary() = default;
    // Copies size bytes, so data need only stay valid during the call; a size of 0 gives an empty
    // binary.
    Rv_binary(const std::uint8_t* data, std::size_t size) : m_bytes(data, data + size) {}
    explicit Rv_binary(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    const std::uint8_t* get_data() const noexcept { return m_bytes.data(); }
    std::size_t get_size() const noexcept { return m_bytes.size(); }
    const std::vector<std::uint8_t>& get_value() const noexcept { return m_bytes; }

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_binary>(m_bytes); }
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_BINARY; }
    bool accept(Rv_visitor& visitor) const override;

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace wynrpc
