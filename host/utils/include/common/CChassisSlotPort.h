// zel::common::CChassisSlotPort: where a test port sits, the "csp" property type: a chassis address, a
// slot and a port on that slot.
//
// Text: "//" chassis "/" slot "/" port, e.g. "//10.0.0.1/1/1". The chassis is kept as text (an IPv4
// address or a host name: letters, digits, '.', '-', '_' and ':'); slot and port are decimal numbers
// without sign or leading zeros. The default is "//0.0.0.0/0/0". Ordering compares the chassis text, then
// the slot, then the port.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace zel::common {

class CChassisSlotPort {
public:
    // //0.0.0.0/0/0.
    CChassisSlotPort();
    // CAddressFormatError when chassis is not a valid chassis address text.
    CChassisSlotPort(std::string_view chassis, std::uint32_t slot, std::uint32_t port);
    // Parses location text; CAddressFormatError when it is not a location.
    explicit CChassisSlotPort(std::string_view text);

    static std::optional<CChassisSlotPort> TryParse(std::string_view text);
    static bool IsValid(std::string_view text) { return TryParse(text).has_value(); }

    // The framework's text entry: as the text constructor, except that the empty text gives the default.
    // CAddressFormatError on bad text, the value then unchanged.
    void CopyFromString(std::string_view text);
    std::string ToString() const;

    const std::string& GetChassis() const noexcept { return m_chassis; }
    std::uint32_t GetSlot() const noexcept { return m_slot; }
    std::uint32_t GetPort() const noexcept { return m_port; }

    friend bool operator==(const CChassisSlotPort&, const CChassisSlotPort&) = default;
    friend std::strong_ordering operator<=>(const CChassisSlotPort&, const CChassisSlotPort&) = default;

private:
    std::string m_chassis;
    std::uint32_t m_slot = 0;
    std::uint32_t m_port = 0;
};

std::ostream& operator<<(std::ostream& os, const CChassisSlotPort& csp);
// Reads one whitespace-delimited word; sets failbit and leaves csp unchanged when it is not a location.
std::istream& operator>>(std::istream& is, CChassisSlotPort& csp);

}  // namespace zel::common

template <>
struct std::hash<zel::common::CChassisSlotPort> {
    std::size_t operator()(const zel::common::CChassisSlotPort& csp) const noexcept;
};
