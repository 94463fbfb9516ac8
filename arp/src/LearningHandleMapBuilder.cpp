#include "LearningHandleMapBuilder.h"

#include <algorithm>

namespace zel::arp {
namespace {

std::uint32_t ValueFor(const LearningPredicate* predicate, std::uint32_t port, std::uint32_t handle,
                       std::uint32_t ilValue, std::uint32_t notifier) {
    return predicate ? (*predicate)(port, handle, ilValue, notifier) : handle;
}

// The lists are read only as far as all three reach.
std::size_t CommonLength(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                         const std::vector<std::uint32_t>& c) {
    return std::min({a.size(), b.size(), c.size()});
}

}  // namespace

void CLearningHandleMapBuilder::AddInterfaces(std::uint32_t port, const std::vector<std::uint32_t>& handles,
                                              const std::vector<std::uint32_t>& ilHandles,
                                              const std::vector<std::uint32_t>& notifiers,
                                              const LearningPredicate* predicate) {
    const Kind kind{&LearningHandles::interfaceHandles, &LearningHandles::ilInterfaceHandles, &m_seenInterfaces,
                    SKIP_INTERFACE};
    Add(kind, port, handles, ilHandles, notifiers, predicate);
}

void CLearningHandleMapBuilder::AddStreamBlocks(std::uint32_t port, const std::vector<std::uint32_t>& handles,
                                                const std::vector<std::uint32_t>& streamIndexes,
                                                const std::vector<std::uint32_t>& notifiers,
                                                const LearningPredicate* predicate) {
    const Kind kind{&LearningHandles::streamBlockHandles, &LearningHandles::ilStreamIndexes, &m_seenStreamBlocks,
                    SKIP_STREAM_BLOCK};
    Add(kind, port, handles, streamIndexes, notifiers, predicate);
}

void CLearningHandleMapBuilder::Add(const Kind& kind, std::uint32_t port, const std::vector<std::uint32_t>& handles,
                                    const std::vector<std::uint32_t>& values,
                                    const std::vector<std::uint32_t>& notifiers, const LearningPredicate* predicate) {
    const auto found = m_out.find(port);
    if (found == m_out.end())
        AddToNewEntry(kind, port, handles, values, notifiers, predicate);
    else
        AddToEntry(kind, found->second, port, handles, values, notifiers, predicate);
}

void CLearningHandleMapBuilder::AddToNewEntry(const Kind& kind, std::uint32_t port,
                                              const std::vector<std::uint32_t>& handles,
                                              const std::vector<std::uint32_t>& values,
                                              const std::vector<std::uint32_t>& notifiers,
                                              const LearningPredicate* predicate) {
    LearningHandles entry;
    const std::size_t count = CommonLength(handles, values, notifiers);
    // Most calls take every item.
    (entry.*kind.handles).reserve(count);
    (entry.*kind.values).reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t value = ValueFor(predicate, port, handles[i], values[i], notifiers[i]);
        if (value == kind.skip) continue;
        (entry.*kind.handles).push_back(handles[i]);
        (entry.*kind.values).push_back(value);
    }
    if (!(entry.*kind.values).empty()) m_out.emplace(port, std::move(entry));
}

void CLearningHandleMapBuilder::AddToEntry(const Kind& kind, LearningHandles& entry, std::uint32_t port,
                                           const std::vector<std::uint32_t>& handles,
                                           const std::vector<std::uint32_t>& values,
                                           const std::vector<std::uint32_t>& notifiers,
                                           const LearningPredicate* predicate) {
    HandleSet& seen = SeenSet(kind, port, entry);
    const std::size_t count = CommonLength(handles, values, notifiers);
    for (std::size_t i = 0; i < count; ++i) {
        if (seen.count(handles[i]) != 0) continue;
        const std::uint32_t value = ValueFor(predicate, port, handles[i], values[i], notifiers[i]);
        if (value == kind.skip) continue;
        (entry.*kind.handles).push_back(handles[i]);
        (entry.*kind.values).push_back(value);
        seen.insert(handles[i]);
    }
}

CLearningHandleMapBuilder::HandleSet& CLearningHandleMapBuilder::SeenSet(const Kind& kind, std::uint32_t port,
                                                                         const LearningHandles& entry) {
    const auto [slot, created] = kind.seen->try_emplace(port);
    if (created) slot->second.insert((entry.*kind.handles).begin(), (entry.*kind.handles).end());
    return slot->second;
}

}  // namespace zel::arp
