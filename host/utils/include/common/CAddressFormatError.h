// The error of every text parser of zel::common: which kind of value was asked for and the text refused.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zel::common {

class CAddressFormatError : public std::invalid_argument {
public:
    // kind names the value type ("MAC address", "IPv4 address", ...); what() reads
    // `invalid MAC address text "00:11"`.
    CAddressFormatError(std::string_view kind, std::string_view text);

    const std::string& Kind() const noexcept { return m_kind; }
    const std::string& Text() const noexcept { return m_text; }

private:
    std::string m_kind;
    std::string m_text;
};

}  // namespace zel::common
