// framework::CTaskManager: the host's cooperative scheduler on its one thread and one clock (CClock).
//
// Work is scheduled at a time on the clock and runs, in time order (then in the order scheduled), only
// inside a pump: CtmYield, or a caller that runs tasks one at a time (the RPC manager's Wait and sync
// send). Each task runs inside a CSafePoint scope with the task lock held; an exception from a task is
// caught and logged on "host.taskmanager" and the pump goes on. Tasks are of two kinds: deliveries reach
// the plug-in (RPC answers, notifications, time-outs, background commands), peer tasks are the far end's
// own work (a simulated chassis preparing answers); a sync send runs peer tasks only. Leaves out threads,
// priorities and tasks other than the calling one: CtmYield's task and flag are scheduling hints of the
// host that this stand-in has no use for.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace zel::framework {

class CTask;

class CTaskManager {
public:
    using TaskId = std::uint64_t;
    enum class TaskKind { Delivery, Peer };
    // A place in the run order: when a task falls due and its turn among the tasks due then.
    struct Turn {
        std::uint64_t dueMs = 0;
        std::uint64_t order = 0;
        auto operator<=>(const Turn&) const = default;
    };

    // Gives the task lock up for its span: the host's own threads could run meanwhile. The one thread of
    // this stand-in only sees IsTaskLockHeld change.
    class CCtmReverseLock {
    public:
        explicit CCtmReverseLock(CTask* task = nullptr);
        ~CCtmReverseLock();
        CCtmReverseLock(const CCtmReverseLock&) = delete;
        CCtmReverseLock& operator=(const CCtmReverseLock&) = delete;

    private:
        int m_released;
    };

    static CTaskManager& Instance();

    // Lets milliseconds pass on the clock, running every task that falls due meanwhile in time order.
    void CtmYield(int milliseconds, CTask* task = nullptr, bool flag = false);

    // Runs work delayMs from now; the id cancels it while it has not run.
    TaskId Schedule(std::uint64_t delayMs, std::function<void()> work, TaskKind kind = TaskKind::Delivery);
    // The turn of work due delayMs from now, taken as Schedule would take it, with nothing scheduled yet:
    // work scheduled at it later runs where it would have run had it been scheduled then.
    Turn TakeTurn(std::uint64_t delayMs);
    TaskId Schedule(const Turn& turn, std::function<void()> work, TaskKind kind = TaskKind::Delivery);
    // False when the task has run already or is unknown.
    bool Cancel(TaskId id);

    // Work that runs once each time it is posted, for a caller that runs the same work for each of many
    // events (the RPC manager's deliveries): a post takes no slot and moves no work. It stays as long as
    // the task manager.
    using StandingId = std::uint32_t;
    StandingId AddStanding(std::function<void()> work, TaskKind kind = TaskKind::Delivery);
    // Runs the standing work once more, at the turn of work due at once scheduled now.
    void Post(StandingId standing);

    // Runs the earliest task due at or before limitMs (of the peer kind only, when asked), first moving
    // the clock to its time; false when there is none.
    bool RunNextTask(std::uint64_t limitMs, bool peerOnly = false);
    // The time of the earliest task of the kinds asked for; false when none waits.
    bool GetNextDueMs(std::uint64_t& dueMs, bool peerOnly = false) const;
    std::size_t GetPendingTaskCount() const { return m_slots.size() - m_freeSlots.size() + m_posts; }

    // Held while a task runs, unless a CCtmReverseLock gave it up.
    bool IsTaskLockHeld() const { return m_lockDepth > 0; }

private:
    // A task's work waits in a slot, reused once the task has run or was cancelled; an id names the slot
    // and how many tasks it held before, so that an old id cancels nothing (a slot freed has moved on to a
    // use no id or entry names yet, so it needs no mark of its own). Each kind has its own queue of the
    // slots' and posts' entries, run by (due time, order scheduled): a cancelled task's entry stays in it
    // until it comes to the front, and is skipped there.
    struct Slot {
        std::function<void()> work;
        std::uint32_t generation = 1;
        TaskKind kind = TaskKind::Delivery;
    };
    // A post of standing work names its index in place of a slot, with the generation no slot has.
    struct Entry {
        Turn turn;
        std::uint32_t slot;
        std::uint32_t generation;
    };
    static constexpr std::uint32_t POSTED = 0;
    struct StandingWork {
        std::function<void()> work;
        TaskKind kind;
    };
    // Work due at once comes in run order already (the clock does not go back), so it waits in a FIFO
    // and only delayed work (reply time-outs, timers) and work at a turn taken before go through the heap.
    struct Queue {
        std::deque<Entry> undelayed;
        std::vector<Entry> delayed;
        std::size_t stale = 0;

        bool Empty() const { return undelayed.empty() && delayed.empty(); }
        std::size_t Size() const { return undelayed.size() + delayed.size(); }
        // The entry that runs first; the queue must not be empty.
        const Entry& Front() const;
        // dueAtOnce: work due at once whose turn was just taken, which comes in run order.
        void Push(const Entry& entry, bool dueAtOnce);
        Entry TakeFront();

    private:
        bool FrontIsUndelayed() const;
    };

    CTaskManager() = default;
    bool IsLive(const Entry& entry) const;
    // The queue whose front runs next; null when none of the kinds asked for waits.
    const Queue* NextQueue(bool peerOnly) const;
    Queue& QueueOf(TaskKind kind) { return m_queues[kind == TaskKind::Peer ? 1 : 0]; }
    TaskId Add(const Turn& turn, std::function<void()>&& work, TaskKind kind, bool dueAtOnce);
    std::uint32_t TakeSlot();
    void FreeSlot(std::uint32_t slot);
    // Drops cancelled entries from the front, and from the whole queue once they outnumber the live ones.
    void Prune(Queue& queue);
    void Run(std::function<void()>& work);

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    // A deque: work being run stays in place while more is added.
    std::deque<StandingWork> m_standing;
    std::size_t m_posts = 0;
    Queue m_queues[2];
    std::uint64_t m_nextOrder = 0;
    int m_lockDepth = 0;
};

}  // namespace zel::framework
