// The run's interface outcomes, kept compact: a report holds one per IP interface of the scenario (up
// to hundreds of thousands), so their texts lie end to end in blocks of text, each behind its length,
// and are read back as views into those blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arpnd {

template <typename Text>
struct InterfaceTexts {
    Text device;
    Text family;  // "IPv4" or "IPv6"
    Text address;
    Text gateway;
    Text gatewayMac;
    Text state;  // "resolved", "failed", "not resolved", "in progress" or "skipped"
    Text reason;  // why it failed or was skipped; empty otherwise
};

using InterfaceOutcome = InterfaceTexts<std::string>;
// Valid as long as the CInterfaceOutcomes that gave it.
using InterfaceView = InterfaceTexts<std::string_view>;

class CInterfaceOutcomes {
public:
    void reserve(std::size_t count) { m_entries.reserve(count); }
    void push_back(const InterfaceOutcome& outcome);
    std::size_t size() const noexcept { return m_entries.size(); }
    InterfaceView operator[](std::size_t index) const;
    // Walks the outcomes' views in the order they were added; each view is made as it is reached.
    class ViewIterator {
    public:
        ViewIterator(const CInterfaceOutcomes& outcomes, std::size_t index)
            : m_outcomes(&outcomes), m_index(index) {}
        InterfaceView operator*() const { return (*m_outcomes)[m_index]; }
        ViewIterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const ViewIterator& other) const { return m_index == other.m_index; }

    private:
        const CInterfaceOutcomes* m_outcomes;
        std::size_t m_index;
    };
    struct ViewRange {
        ViewIterator first;
        ViewIterator last;
        ViewIterator begin() const { return first; }
        ViewIterator end() const { return last; }
    };
    // Each outcome's view, in the order they were added.
    ViewRange Views() const { return {ViewIterator(*this, 0), ViewIterator(*this, size())}; }

private:
    static constexpr std::size_t FIELDS = 7;
    // A block is started once the last one would grow past this; each is reserved whole, so none is
    // copied as it fills.
    static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

    // Where an outcome's first length is: most texts are short, so that a length mostly takes a byte of
    // the block where an end kept here would take four.
    struct Entry {
        std::uint32_t block;
        std::uint32_t start;
    };

    std::vector<std::string> m_blocks;
    std::vector<Entry> m_entries;
};

}  // namespace zel::arpnd
