// One state notifier of the learning service: the items it watches, its interval, and what it last
// reported for each item, so that each notification carries only the changes since the one before; an
// item started anew counts as changed, so its outcome is told even when it is the one told last time.
// The engine tells it of every item whose state may have changed; a tick looks at those items only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "chassis/il/LearningTypes.h"

namespace zel::chassis {

class CStateNotifier {
public:
    // The current state and MAC of a stream block (isStreamBlock) or an interface.
    using StateLookup = std::function<ItemState(bool isStreamBlock, std::uint32_t id)>;

    CStateNotifier(std::uint32_t id, std::uint32_t intervalMs, std::uint64_t nowMs);

    // Watches these items from now on, in place of the ones before; reports for items that stay are kept.
    void Watch(const std::vector<std::uint32_t>& streamBlocks, const std::vector<std::uint32_t>& interfaces,
               std::uint32_t intervalMs, std::uint64_t nowMs);

    // The item was started anew: its next state is reported even when it ends where it was before.
    void Restarted(bool isStreamBlock, std::uint32_t id);
    // The item's state or MAC may differ from what was last reported.
    void Changed(bool isStreamBlock, std::uint32_t id);

    std::uint64_t NextTickMs() const noexcept { return m_nextTickMs; }
    // At a tick: the changes since the last report (none when nothing changed), and the next tick set.
    std::optional<StateNotice> Tick(const StateLookup& lookup);

private:
    // What was last reported for an item, its state in a byte, and whether it is noted changed since:
    // 12 B where an ItemState takes 16.
    struct Reported {
        std::uint32_t id = 0;
        std::uint8_t state = 0;
        bool noted = false;
        common::CMacAddress learnedMac;
        static Reported Of(const ItemState& item) noexcept {
            return Reported{item.id, static_cast<std::uint8_t>(item.state), false, item.learnedMac};
        }
        ItemState State() const noexcept { return ItemState{id, static_cast<LearningState>(state), learnedMac}; }
    };
    static_assert(sizeof(Reported) <= 12, "an item's report outgrew its 12 B");
    struct Watched {
        std::vector<Reported> reported;      // sorted by item id; absent: not watched
        // Ids told of since the last tick; an item dropped and watched again before a tick is listed
        // anew, so an id may repeat until the tick sorts the list unique.
        std::vector<std::uint32_t> changed;
        // Notes the item as changed, once however often it is told of before a tick: a start tells of
        // each item it starts several times, among the others' sends.
        void NoteChanged(Reported& item);
        // What was last reported for the item; null when it is not watched.
        Reported* ReportedOf(std::uint32_t id);
    };
    static Watched& Of(bool isStreamBlock, Watched& streamBlocks, Watched& interfaces) noexcept {
        return isStreamBlock ? streamBlocks : interfaces;
    }
    static void WatchOnly(Watched& watched, const std::vector<std::uint32_t>& ids);
    static void CollectChanges(Watched& watched, bool isStreamBlock, const StateLookup& lookup,
                               std::vector<ItemState>& changes);

    std::uint32_t m_id;
    std::uint32_t m_intervalMs;
    std::uint64_t m_nextTickMs;
    Watched m_streamBlocks;
    Watched m_interfaces;
};

}  // namespace zel::chassis
