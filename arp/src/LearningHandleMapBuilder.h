// Fills a port -> LearningHandles map from the learning database's lists, asking the command's
// predicate which items to take.
//
// An item already in its port's entry is not taken again (and its predicate is not asked); the
// membership test uses a set per port and kind that lives as long as the builder, so grouping n items
// costs O(n) however many calls bring them. Items arriving in the call that creates a port's entry are
// all taken, duplicates included, and an entry is created only when that call takes something.
#pragma once

#include "LearningHandles.h"

#include <fastdelegate/FastDelegate.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zel::arp {

// (port, object handle, IL handle or IL stream index, current notifier, the interface's first IP layer as
// its learning record found it, 0 for a stream block) -> the value to record, or the skip value of the
// item kind.
using LearningPredicate = fastdelegate::FastDelegate<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t,
                                                                   std::uint32_t, std::uint32_t)>;

class CLearningHandleMapBuilder {
public:
    static constexpr std::uint32_t SKIP_INTERFACE = 0;
    // Stream index 0 is a valid index.
    static constexpr std::uint32_t SKIP_STREAM_BLOCK = 0xFFFFFFFF;

    explicit CLearningHandleMapBuilder(PortLearningHandleMap& out) : m_out(out) {}

    // The lists are index-parallel; a null predicate takes every item with its own handle as the
    // recorded value.
    void AddInterfaces(std::uint32_t port, const std::vector<std::uint32_t>& handles,
                       const std::vector<std::uint32_t>& ilHandles, const std::vector<std::uint32_t>& notifiers,
                       const std::vector<std::uint32_t>& ipLayers, const LearningPredicate* predicate);
    void AddStreamBlocks(std::uint32_t port, const std::vector<std::uint32_t>& handles,
                         const std::vector<std::uint32_t>& streamIndexes, const std::vector<std::uint32_t>& notifiers,
                         const LearningPredicate* predicate);

private:
    using HandleSet = std::unordered_set<std::uint32_t>;
    // One item kind of an entry: its handle list, its value list and the builder's set of its handles.
    struct Kind {
        std::vector<std::uint32_t> LearningHandles::*handles;
        std::vector<std::uint32_t> LearningHandles::*values;
        std::unordered_map<std::uint32_t, HandleSet>* seen;
        std::uint32_t skip;
    };

    // One call's index-parallel lists; stream blocks have no IP layers.
    struct Items {
        const std::vector<std::uint32_t>& handles;
        const std::vector<std::uint32_t>& values;
        const std::vector<std::uint32_t>& notifiers;
        const std::vector<std::uint32_t>* ipLayers;

        // The lists are read only as far as all reach.
        std::size_t Count() const;
        std::uint32_t ValueFor(std::size_t i, std::uint32_t port, const LearningPredicate* predicate) const;
    };

    void Add(const Kind& kind, std::uint32_t port, const Items& items, const LearningPredicate* predicate);
    void AddToNewEntry(const Kind& kind, std::uint32_t port, const Items& items, const LearningPredicate* predicate);
    void AddToEntry(const Kind& kind, LearningHandles& entry, std::uint32_t port, const Items& items,
                    const LearningPredicate* predicate);
    HandleSet& SeenSet(const Kind& kind, std::uint32_t port, const LearningHandles& entry);

    PortLearningHandleMap& m_out;
    std::unordered_map<std::uint32_t, HandleSet> m_seenInterfaces;
    std::unordered_map<std::uint32_t, HandleSet> m_seenStreamBlocks;
};

}  // namespace zel::arp
