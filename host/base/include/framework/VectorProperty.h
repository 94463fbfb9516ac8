// A collection property over a std::vector, with the default element its description gives. Flags are
// kept in a std::deque, whose elements, unlike std::vector<bool>'s, can be handed out by reference.
#pragma once

#include <framework/CollectionProperty.h>

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace zel::framework {

template <typename T>
class VectorProperty : public CollectionProperty<T> {
public:
    VectorProperty(const T& defaultElement, const CMetaProperty* meta)
        : CollectionProperty<T>(meta), m_defaultElement(defaultElement) {}

    const T& GetDefaultElement() const { return m_defaultElement; }
    std::size_t Count() const override { return m_values.size(); }

    std::unique_ptr<Property> Clone() const override { return std::unique_ptr<Property>(new VectorProperty(*this)); }

protected:
    VectorProperty(const VectorProperty&) = default;

    const T& DoGetAt(std::size_t index) const override { return m_values[index]; }
    void DoSetAt(std::size_t index, const T& value) override { m_values[index] = value; }
    void DoAdd(const T& value) override { m_values.push_back(value); }
    void DoRemove(std::size_t index) override { m_values.erase(std::next(m_values.begin(), static_cast<std::ptrdiff_t>(index))); }
    void DoClear() override { m_values.clear(); }
    void DoReserve(std::size_t count) override {
        if constexpr (!std::is_same_v<T, bool>) m_values.reserve(count);
    }

private:
    T m_defaultElement;
    std::conditional_t<std::is_same_v<T, bool>, std::deque<bool>, std::vector<T>> m_values;
};

}  // namespace zel::framework
