/*
 * Parses, prints and hashes chassis locations. TryParse holds the grammar; the text constructor
 * turns its empty result into an exception, and CopyFromString goes through that constructor. The
 * stream reader uses the shared ReadWord helper.
 */
#include <common/CChassisSlotPort.h>

#include <common/CAddressFormatError.h>

#include <algorithm>
#include <istream>
#include <ostream>

#include "TextParsing.h"

namespace zel::common {

namespace {

constexpr std::string_view KIND = "chassis location";
constexpr std::string_view CHASSIS_KIND = "chassis address";

// Accepts 1 to 255 characters. The slash is not among them, which is what lets TryParse split the
// text unambiguously.
bool IsChassisText(std::string_view chassis) noexcept {
    return !chassis.empty() && chassis.size() <= 255 && std::all_of(chassis.begin(), chassis.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
               c == '_' || c == ':';
    });
}

}  // namespace

CChassisSlotPort::CChassisSlotPort() : m_chassis("0.0.0.0") {}

CChassisSlotPort::CChassisSlotPort(std::string_view chassis, std::uint32_t slot, std::uint32_t port)
    : m_chassis(chassis), m_slot(slot), m_port(port) {
    if (!IsChassisText(chassis)) throw CAddressFormatError(CHASSIS_KIND, chassis);
}

CChassisSlotPort::CChassisSlotPort(std::string_view text) {
    std::optional<CChassisSlotPort> parsed = TryParse(text);
    if (!parsed) throw CAddressFormatError(KIND, text);
    *this = std::move(*parsed);
}

// Text shorter than two characters is refused by the prefix test, since substr clamps its length.
std::optional<CChassisSlotPort> CChassisSlotPort::TryParse(std::string_view text) {
    // "//" chassis "/" slot "/" port
    if (text.substr(0, 2) != "//") return std::nullopt;
    text.remove_prefix(2);
    const std::size_t portSlash = text.rfind('/');
    if (portSlash == std::string_view::npos) return std::nullopt;
    // When portSlash is 0 the search finds that same slash again, and the next test refuses the
    // text.
    const std::size_t slotSlash = text.rfind('/', portSlash == 0 ? 0 : portSlash - 1);
    if (slotSlash == std::string_view::npos || slotSlash == portSlash) return std::nullopt;
    const std::string_view chassis = text.substr(0, slotSlash);
    std::uint32_t slot = 0;
    std::uint32_t port = 0;
    if (!IsChassisText(chassis) ||
        !detail::ParseDecimal(text.substr(slotSlash + 1, portSlash - slotSlash - 1), UINT32_MAX, slot) ||
        !detail::ParseDecimal(text.substr(portSlash + 1), UINT32_MAX, port)) {
        return std::nullopt;
    }
    // The chassis text has already passed IsChassisText, so this constructor's own check cannot
    // throw here.
    return CChassisSlotPort(chassis, slot, port);
}

// The new value is complete before the assignment, so a parse error leaves the old one in place.
void CChassisSlotPort::CopyFromString(std::string_view text) {
    *this = text.empty() ? CChassisSlotPort() : CChassisSlotPort(text);
}

std::string CChassisSlotPort::ToString() const {
    return "//" + m_chassis + "/" + std::to_string(m_slot) + "/" + std::to_string(m_port);
}

std::ostream& operator<<(std::ostream& os, const CChassisSlotPort& csp) { return os << csp.ToString(); }

std::istream& operator>>(std::istream& is, CChassisSlotPort& csp) { return detail::ReadWord(is, csp); }

}  // namespace zel::common

std::size_t std::hash<zel::common::CChassisSlotPort>::operator()(
    const zel::common::CChassisSlotPort& csp) const noexcept {
    using zel::common::detail::Mix;
    const std::size_t chassis = std::hash<std::string>{}(csp.GetChassis());
    // Slot and port take separate halves, so different pairs give different words: slot 1, port 2
    // becomes 0x100000002. The cast must come before the shift, because shifting a 32-bit value by
    // 32 is undefined.
    const std::uint64_t slotPort = (static_cast<std::uint64_t>(csp.GetSlot()) << 32) | csp.GetPort();
    return static_cast<std::size_t>(Mix(chassis ^ Mix(slotPort)));
}
