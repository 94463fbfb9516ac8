// The run's interface outcomes, kept compact: a report holds one per IP interface of the project (up to
// hundreds of thousands). Of each only what the run ended with is kept, in 8 B: the IP layer's gateway
// resolution state and gateway MAC, and whether a reason is kept for it; the few reasons lie end to end
// in one text. The device, the family, the address and the gateway are the project's, read as an
// outcome is viewed: the project outlives the report.
#pragma once

#include <common/CMacAddress.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arpnd {

class CHostProject;

// What the run ended with for one of the project's interfaces.
struct InterfaceOutcome {
    std::uint8_t resolveState = 0;  // the IP layer's GatewayMacResolveState
    bool skipped = false;           // not resolved, as its port does not learn
    common::CMacAddress gatewayMac = {};  // shown when resolved
    std::string reason = {};  // why it failed or was skipped; empty otherwise
};

// An outcome's row; its reason is a view into the outcomes' texts, valid as long as they are.
struct InterfaceView {
    std::string device;
    std::string_view family;  // "IPv4" or "IPv6"
    std::string address;
    std::string gateway;
    std::string gatewayMac;  // "-" unless resolved
    std::string_view state;  // "resolved", "failed", "not resolved", "in progress", "skipped" or "state <n>"
    std::string_view reason;
};

class CInterfaceOutcomes {
public:
    // Holds none.
    CInterfaceOutcomes() = default;
    // Of project's interfaces, added in the order of project.Interfaces().
    explicit CInterfaceOutcomes(const CHostProject& project) : m_project(&project) {}

    void reserve(std::size_t count) { m_kept.reserve(count); }
    void push_back(const InterfaceOutcome& outcome);
    std::size_t size() const noexcept { return m_kept.size(); }
    InterfaceView operator[](std::size_t index) const;
    bool Skipped(std::size_t index) const { return (m_kept.at(index).marks & SKIPPED) != 0; }
    std::string_view Reason(std::size_t index) const;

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
    enum Mark : std::uint8_t { SKIPPED = 1, HAS_REASON = 2 };
    struct Kept {
        common::CMacAddress gatewayMac;
        std::uint8_t resolveState;
        std::uint8_t marks;
    };
    // The outcome's place, and where its reason ends in m_reasonText (it starts where the one before ends).
    struct ReasonEnd {
        std::uint32_t outcome;
        std::uint32_t end;
    };

    const CHostProject* m_project = nullptr;
    std::vector<Kept> m_kept;
    std::string m_reasonText;
    // In the order of the outcomes.
    std::vector<ReasonEnd> m_reasonEnds;
};

}  // namespace zel::arpnd
