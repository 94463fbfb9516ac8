#include <framework/PropValidator.h>

#include <framework/CZelRunTimeError.h>

namespace zel::framework {

void PropValidator::Check(long double value, const std::string& valueText, const std::string& propertyName) const {
    if (!m_impl || m_impl->Accepts(value)) return;
    throw CZelRunTimeError("Value " + valueText + " of property " + propertyName + " is out of range " +
                           m_impl->Describe());
}

}  // namespace zel::framework
