// The validator holder of a property description.
//
// Shared between copies of the description, so the builder's local record may go away while the
// metaclass keeps the validator. Only numeric ranges are modelled.
#pragma once

#include <framework/PropValidatorImpl.h>

#include <memory>
#include <string>

namespace zel::framework {

class PropValidator {
public:
    // Takes ownership; null leaves the property without a validator.
    void SetImpl(PropValidatorImpl* impl) { m_impl.reset(impl); }
    const PropValidatorImpl* GetImpl() const { return m_impl.get(); }

    bool Accepts(long double value) const { return !m_impl || m_impl->Accepts(value); }
    // CZelRunTimeError naming the property, the value and the accepted range, for a value not accepted.
    [[noreturn]] void Refuse(const std::string& valueText, const std::string& propertyName) const;

private:
    std::shared_ptr<const PropValidatorImpl> m_impl;
};

}  // namespace zel::framework
