// Rv_file: a named file's contents carried in a message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wynrpc/Rv_value.h>

namespace wynrpc {

// Pairs a name with a byte vector, both owned and without setters, so a file value is filled at
// construction.
class Rv_file final : public Rv_value {
public:
    Rv_file() = default;
    // The name is copied, while the contents are taken by value and moved in: a caller that moves
    // its vector here avoids copying the bytes.
    Rv_file(std::string_view name, std::vector<std::uint8_t> contents)
        : m_name(name), m_contents(std::move(contents)) {}

    const std::string& get_name() const noexcept { return m_name; }
    const std::vector<std::uint8_t>& get_contents() const noexcept { return m_contents; }

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_file>(m_name, m_contents); }
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_FILE; }
    bool accept(Rv_visitor& visitor) const override;

private:
    std::string m_name;
    std::vector<std::uint8_t> m_contents;
};

}  // namespace wynrpc
