// A list that holds a single element in place and more on the heap: where most lists have one element
// (an interface's one probe), a vector's block of the heap for it would cost more than the element.
// Its length is fixed once it is made; it can only be emptied or made anew. The room after its tag is
// left to the members that follow a list declared [[no_unique_address]], as one per interface is.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zel::chassis {

template <typename T>
class CSmallList {
public:
    CSmallList() = default;
    explicit CSmallList(std::vector<T> elements) {
        if (elements.size() == 1) {
            m_elements.template emplace<T>(std::move(elements.front()));
        } else if (!elements.empty()) {
            m_elements = std::move(elements);
        }
    }

    std::span<T> All() noexcept { return Span(*this); }
    std::span<const T> All() const noexcept { return Span(*this); }
    std::size_t size() const noexcept { return All().size(); }
    bool empty() const noexcept { return All().empty(); }
    T& operator[](std::size_t index) noexcept { return All()[index]; }
    const T& operator[](std::size_t index) const noexcept { return All()[index]; }
    const T& front() const noexcept { return All().front(); }
    auto begin() noexcept { return All().begin(); }
    auto end() noexcept { return All().end(); }
    auto begin() const noexcept { return All().begin(); }
    auto end() const noexcept { return All().end(); }
    void clear() noexcept { m_elements = std::monostate{}; }

private:
    // The elements of list, const or not.
    template <typename List>
    static auto Span(List& list) noexcept {
        using Element = std::remove_reference_t<decltype(*std::get_if<T>(&list.m_elements))>;
        if (auto* one = std::get_if<T>(&list.m_elements)) {
            return std::span<Element>(one, 1);
        }
        if (auto* many = std::get_if<std::vector<T>>(&list.m_elements)) {
            return std::span<Element>(*many);
        }
        return std::span<Element>();
    }

    [[no_unique_address]] std::variant<std::monostate, T, std::vector<T>> m_elements;
};

}  // namespace zel::chassis
