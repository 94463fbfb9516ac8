/*
 * Builds the message for a value outside a property's range and always throws it, taking the range
 * text from `m_impl`.
 */
#include <framework/PropValidator.h>

#include <framework/CZelRunTimeError.h>

namespace zel::framework {

void PropValidator::Refuse(const std::string& valueText, const std::string& propertyName) const {
    throw CZelRunTimeError("Value " + valueText + " of property " + propertyName + " is out of range " +
                           m_impl->Describe());
}

}  // namespace zel::framework
