// Rv_message: a whole message carried as a value inside another.
#pragma once

#include <memory>

#include <wynrpc/Message.h>
#include <wynrpc/Rv_value.h>

namespace wynrpc {

// Lets a message sit wherever a value can, by owning it and forwarding the value operations to it.
class Rv_message final : public Rv_value {
public:
    Rv_message() = default;
    explicit Rv_message(Message message) : m_message(std::move(message)) {}

    const Message& get_message() const noexcept { return m_message; }
    // Changes made through this reference alter the carried message in place, so a clone taken
    // afterwards includes them.
    Message& get_message() noexcept { return m_message; }

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_message>(m_message); }
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_MESSAGE; }
    bool accept(Rv_visitor& visitor) const override;

private:
    Message m_message;
};

}  // namespace wynrpc
