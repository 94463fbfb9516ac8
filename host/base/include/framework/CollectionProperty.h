// A property holding a sequence of values of type T.
//
// Every change notifies the owner once: the owner is the object that a collection accessor recorded
// (or the object whose store copied the property). SetVector replaces the whole content with one
// notification. Index errors raise CZelRunTimeError naming the property.
#pragma once

#include <framework/Property.h>
#include <framework/ValueText.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace zel::framework {

template <typename T>
class CollectionProperty : public Property {
public:
    using Property::Property;

    const std::type_info& GetAccessType() const final { return typeid(CollectionProperty); }

    virtual std::size_t Count() const = 0;
    bool IsEmpty() const { return Count() == 0; }

    const T& GetAt(std::size_t index) const {
        CheckIndex(index);
        return DoGetAt(index);
    }
    void SetAt(std::size_t index, const T& value) {
        CheckIndex(index);
        CheckElement(value);
        DoSetAt(index, value);
        NotifyChange();
    }
    void Add(const T& value) {
        CheckElement(value);
        DoAdd(value);
        NotifyChange();
    }
    void Remove(std::size_t index) {
        CheckIndex(index);
        DoRemove(index);
        NotifyChange();
    }
    void Clear() {
        if (IsEmpty()) return;
        DoClear();
        NotifyChange();
    }
    void Reserve(std::size_t count) { DoReserve(count); }

    bool Contains(const T& value) const {
        for (std::size_t i = 0; i < Count(); ++i)
            if (DoGetAt(i) == value) return true;
        return false;
    }
    // Replaces the content of values by the collection's elements, in order.
    void Get(std::vector<T>& values) const {
        values.clear();
        values.reserve(Count());
        for (std::size_t i = 0; i < Count(); ++i) values.push_back(DoGetAt(i));
    }
    std::vector<T> GetVector() const {
        std::vector<T> values;
        Get(values);
        return values;
    }

    // Replaces the content by values and notifies once; when notification is off it stays off and
    // nothing is notified.
    void SetVector(const std::vector<T>& values) {
        for (const T& value : values) CheckElement(value);
        const bool notify = GetEnableNotify();
        EnableNotify(false);
        Clear();
        Reserve(values.size());
        for (const T& value : values) Add(value);
        if (notify) {
            EnableNotify(true);
            Notify(GetOwner());
        }
    }

    std::string ToString() const override {
        std::vector<std::string> texts;
        texts.reserve(Count());
        for (std::size_t i = 0; i < Count(); ++i) texts.push_back(valuetext::ToText(DoGetAt(i)));
        return valuetext::JoinList(texts);
    }
    void FromString(const std::string& text) override {
        const auto texts = valuetext::SplitList(text);
        if (!texts) ThrowInvalidText(text);
        std::vector<T> values;
        values.reserve(texts->size());
        for (const std::string& element : *texts) {
            auto value = valuetext::FromText<T>(element);
            if (!value) ThrowInvalidText(element);
            values.push_back(std::move(*value));
        }
        SetVector(values);
    }

protected:
    CollectionProperty(const CollectionProperty&) = default;

    virtual const T& DoGetAt(std::size_t index) const = 0;
    virtual void DoSetAt(std::size_t index, const T& value) = 0;
    virtual void DoAdd(const T& value) = 0;
    virtual void DoRemove(std::size_t index) = 0;
    virtual void DoClear() = 0;
    virtual void DoReserve(std::size_t count) = 0;

private:
    void CheckIndex(std::size_t index) const {
        if (index >= Count())
            ThrowRefused("index " + std::to_string(index), "out of range for " + std::to_string(Count()) + " elements");
    }
    void CheckElement(const T& value) const {
        if constexpr (std::is_arithmetic_v<T>) this->CheckNumber(value);
    }
};

}  // namespace zel::framework
