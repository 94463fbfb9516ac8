// Fast delegates: a callable of two words, an object pointer and a function word.
//
// Models the host's delegate type: a member function bound to an object, or a plain function. Two
// delegates compare by their object word (as an unsigned address) and then by the bytes of their
// function word, which is what the host's delegate sets order by. Not thread-safe, like everything here.
#pragma once

#include <compare>
#include <cstring>
#include <cstdint>
#include <utility>

namespace fastdelegate {

template <typename Signature>
class FastDelegate;

template <typename R, typename... Args>
class FastDelegate<R(Args...)> {
public:
    using Signature = R(Args...);
    using StaticFunction = R (*)(Args...);

    FastDelegate() = default;

    template <typename C>
    FastDelegate(C* object, R (C::*member)(Args...)) { bind(object, member); }
    template <typename C>
    FastDelegate(const C* object, R (C::*member)(Args...) const) { bind(object, member); }
    explicit FastDelegate(StaticFunction function) { bind(function); }

    template <typename C>
    void bind(C* object, R (C::*member)(Args...)) {
        StoreMember(object, member, &InvokeMember<C, R (C::*)(Args...)>);
    }
    template <typename C>
    void bind(const C* object, R (C::*member)(Args...) const) {
        StoreMember(const_cast<C*>(object), member, &InvokeMember<const C, R (C::*)(Args...) const>);
    }
    // A plain function goes into the object word; the function word holds the invoker.
    void bind(StaticFunction function) {
        clear();
        m_object = reinterpret_cast<void*>(function);
        if (function) {
            Invoker invoker = &CallStaticFunction;
            std::memcpy(m_function, &invoker, sizeof invoker);
            m_invoke = invoker;
        }
    }

    void clear() { *this = FastDelegate(); }
    bool empty() const { return m_invoke == nullptr; }
    explicit operator bool() const { return !empty(); }

    R operator()(Args... args) const { return m_invoke(*this, std::forward<Args>(args)...); }

    friend bool operator==(const FastDelegate& a, const FastDelegate& b) {
        return a.m_object == b.m_object && std::memcmp(a.m_function, b.m_function, kFunctionWord) == 0;
    }
    friend bool operator<(const FastDelegate& a, const FastDelegate& b) {
        const auto lhs = reinterpret_cast<std::uintptr_t>(a.m_object);
        const auto rhs = reinterpret_cast<std::uintptr_t>(b.m_object);
        if (lhs != rhs) return lhs < rhs;
        return std::memcmp(a.m_function, b.m_function, kFunctionWord) < 0;
    }

    // The invoker bound beside a plain function: calls the function kept in the object word.
    static R CallStaticFunction(const FastDelegate& self, Args... args) {
        return reinterpret_cast<StaticFunction>(self.m_object)(std::forward<Args>(args)...);
    }

private:
    using Invoker = R (*)(const FastDelegate&, Args...);
    static constexpr std::size_t kFunctionWord = 2 * sizeof(void*);

    template <typename Member>
    void StoreMember(void* object, Member member, Invoker invoker) {
        static_assert(sizeof(Member) <= kFunctionWord, "member function pointer wider than the function word");
        clear();
        m_object = object;
        std::memcpy(m_function, &member, sizeof member);
        m_invoke = invoker;
    }

    template <typename C, typename Member>
    static R InvokeMember(const FastDelegate& self, Args... args) {
        Member member;
        std::memcpy(&member, self.m_function, sizeof member);
        return (static_cast<C*>(self.m_object)->*member)(std::forward<Args>(args)...);
    }

    void* m_object = nullptr;
    alignas(void*) unsigned char m_function[kFunctionWord] = {};
    Invoker m_invoke = nullptr;
};

template <typename R = void>
using FastDelegate0 = FastDelegate<R()>;
template <typename P1, typename R = void>
using FastDelegate1 = FastDelegate<R(P1)>;
template <typename P1, typename P2, typename R = void>
using FastDelegate2 = FastDelegate<R(P1, P2)>;
template <typename P1, typename P2, typename P3, typename R = void>
using FastDelegate3 = FastDelegate<R(P1, P2, P3)>;
template <typename P1, typename P2, typename P3, typename P4, typename R = void>
using FastDelegate4 = FastDelegate<R(P1, P2, P3, P4)>;

template <typename C, typename R, typename... Args>
FastDelegate<R(Args...)> MakeDelegate(C* object, R (C::*member)(Args...)) {
    return FastDelegate<R(Args...)>(object, member);
}
template <typename C, typename R, typename... Args>
FastDelegate<R(Args...)> MakeDelegate(const C* object, R (C::*member)(Args...) const) {
    return FastDelegate<R(Args...)>(object, member);
}
template <typename R, typename... Args>
FastDelegate<R(Args...)> MakeDelegate(R (*function)(Args...)) {
    return FastDelegate<R(Args...)>(function);
}

}  // namespace fastdelegate
