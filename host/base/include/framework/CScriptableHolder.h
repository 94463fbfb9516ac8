// An owning holder of one created object: when it goes away still holding the object, the object is
// marked deleted (MarkDelete(true, true)). Release takes the object out; an empty holder does nothing.
#pragma once

#include <framework/CScriptable.h>

#include <type_traits>
#include <utility>

namespace zel::framework {

template <typename T = CScriptable>
class CScriptableHolder {
    static_assert(std::is_base_of_v<CScriptable, T>, "a holder holds scriptables");

public:
    CScriptableHolder() = default;
    explicit CScriptableHolder(T* object) : m_object(object) {}
    ~CScriptableHolder() { Reset(); }

    CScriptableHolder(const CScriptableHolder&) = delete;
    CScriptableHolder& operator=(const CScriptableHolder&) = delete;
    CScriptableHolder(CScriptableHolder&& other) noexcept : m_object(other.Release()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CScriptableHolder(CScriptableHolder<U>&& other) noexcept : m_object(other.Release()) {}
    CScriptableHolder& operator=(CScriptableHolder&& other) noexcept {
        if (this != &other) {
            Reset();
            m_object = other.Release();
        }
        return *this;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Takes the object out; the caller now releases it.
    T* Release() { return std::exchange(m_object, nullptr); }
    // Marks a held object deleted and empties the holder.
    void Reset() {
        if (T* object = Release()) object->MarkDelete(true, true);
    }

private:
    T* m_object = nullptr;
};

}  // namespace zel::framework
