// A validator that accepts the numbers of the closed range [minimum, maximum].
#pragma once

#include <framework/PropValidatorImpl.h>

#include <sstream>
#include <string>
#include <type_traits>

namespace zel::framework {

template <typename T>
class NumericValidator : public PropValidatorImpl {
    static_assert(std::is_arithmetic_v<T>, "a numeric validator needs a numeric type");

public:
    NumericValidator(T minimum, T maximum) : m_minimum(minimum), m_maximum(maximum) {}

    T GetMinimum() const { return m_minimum; }
    T GetMaximum() const { return m_maximum; }

    bool Accepts(long double value) const override {
        return value >= static_cast<long double>(m_minimum) && value <= static_cast<long double>(m_maximum);
    }

    std::string Describe() const override {
        std::ostringstream text;
        // The unary plus prints 8-bit types as numbers, not characters.
        text << '[' << +m_minimum << ", " << +m_maximum << ']';
        return text.str();
    }

private:
    T m_minimum;
    T m_maximum;
};

}  // namespace zel::framework
