/*
 * Composes the message and copies both views into owned strings, so the exception can outlive the
 * parsed text.
 */
#include <common/CAddressFormatError.h>

namespace zel::common {

CAddressFormatError::CAddressFormatError(std::string_view kind, std::string_view text)
    : std::invalid_argument("invalid " + std::string(kind) + " text \"" + std::string(text) + "\""),
      m_kind(kind),
      m_text(text) {}

}  // namespace zel::common
