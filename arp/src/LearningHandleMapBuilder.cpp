/*
 * Groups interface and stream block handles by port, each beside the value that a predicate picks
 * for it. Both public methods describe their item kind by member pointers and a skip value, so the
 * same code fills either pair of lists. Add then chooses the path: a port without an entry gets
 * one without any duplicate test, while an existing entry is checked against a set of its handles.
 */
#include "LearningHandleMapBuilder.h"

#include <algorithm>

namespace zel::arp {

// The shortest list sets the limit, so an index below it is valid in all of them: sizes 5, 5 and 3
// with 4 IP layers give 3.
std::size_t CLearningHandleMapBuilder::Items::Count() const {
    const std::size_t count = std::min({handles.size(), values.size(), notifiers.size()});
    return ipLayers ? std::min(count, ipLayers->size()) : count;
}

std::uint32_t CLearningHandleMapBuilder::Items::ValueFor(std::size_t i, std::uint32_t port,
                                                         const LearningPredicate* predicate) const {
    // The handle itself can equal the skip value: an interface handle of 0 is left out even
    // without a predicate.
    if (!predicate) return handles[i];
    return (*predicate)(port, handles[i], values[i], notifiers[i], ipLayers ? (*ipLayers)[i] : 0);
}

void CLearningHandleMapBuilder::AddInterfaces(std::uint32_t port, const std::vector<std::uint32_t>& handles,
                                              const std::vector<std::uint32_t>& ilHandles,
                                              const std::vector<std::uint32_t>& notifiers,
                                              const std::vector<std::uint32_t>& ipLayers,
                                              const LearningPredicate* predicate) {
    const Kind kind{&LearningHandles::interfaceHandles, &LearningHandles::ilInterfaceHandles, &m_seenInterfaces,
                    SKIP_INTERFACE};
    // Items holds references to the caller's lists, which therefore must outlive this call but no
    // longer.
    Add(kind, port, Items{handles, ilHandles, notifiers, &ipLayers}, predicate);
}

void CLearningHandleMapBuilder::AddStreamBlocks(std::uint32_t port, const std::vector<std::uint32_t>& handles,
                                                const std::vector<std::uint32_t>& streamIndexes,
                                                const std::vector<std::uint32_t>& notifiers,
                                                const LearningPredicate* predicate) {
    const Kind kind{&LearningHandles::streamBlockHandles, &LearningHandles::ilStreamIndexes, &m_seenStreamBlocks,
                    SKIP_STREAM_BLOCK};
    Add(kind, port, Items{handles, streamIndexes, notifiers, nullptr}, predicate);
}

void CLearningHandleMapBuilder::Add(const Kind& kind, std::uint32_t port, const Items& items,
                                    const LearningPredicate* predicate) {
    const auto found = m_out.find(port);
    if (found == m_out.end())
        AddToNewEntry(kind, port, items, predicate);
    else
        AddToEntry(kind, found->second, port, items, predicate);
}

void CLearningHandleMapBuilder::AddToNewEntry(const Kind& kind, std::uint32_t port, const Items& items,
                                              const LearningPredicate* predicate) {
    // Built aside and moved in at the end. If every item is skipped the port stays without an
    // entry, and its next call takes this path again.
    LearningHandles entry;
    const std::size_t count = items.Count();
    // Most calls take every item.
    (entry.*kind.handles).reserve(count);
    (entry.*kind.values).reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t value = items.ValueFor(i, port, predicate);
        if (value == kind.skip) continue;
        (entry.*kind.handles).push_back(items.handles[i]);
        (entry.*kind.values).push_back(value);
    }
    if (!(entry.*kind.values).empty()) m_out.emplace(port, std::move(entry));
}

void CLearningHandleMapBuilder::AddToEntry(const Kind& kind, LearningHandles& entry, std::uint32_t port,
                                           const Items& items, const LearningPredicate* predicate) {
    HandleSet& seen = SeenSet(kind, port, entry);
    const std::size_t count = items.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t handle = items.handles[i];
        if (seen.count(handle) != 0) continue;
        const std::uint32_t value = items.ValueFor(i, port, predicate);
        if (value == kind.skip) continue;
        (entry.*kind.handles).push_back(handle);
        (entry.*kind.values).push_back(value);
        // Recorded only once taken: a skipped handle is put to the predicate again when it comes
        // back, while a repeated one in this same list is taken once.
        seen.insert(handle);
    }
}

CLearningHandleMapBuilder::HandleSet& CLearningHandleMapBuilder::SeenSet(const Kind& kind, std::uint32_t port,
                                                                         const LearningHandles& entry) {
    const auto [slot, created] = kind.seen->try_emplace(port);
    // Seeded from the entry on first need and kept in step by AddToEntry afterwards. If the
    // creating call took 4, 4 and 9, the set starts as 4 and 9. Handles added to the entry by
    // other code after this point would go unnoticed.
    if (created) slot->second.insert((entry.*kind.handles).begin(), (entry.*kind.handles).end());
    return slot->second;
}

}  // namespace zel::arp
