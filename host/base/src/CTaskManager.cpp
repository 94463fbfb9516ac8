/*
 * Runs scheduled work in order of due time, with ties going to the entry scheduled first. Add
 * stores the work in a reusable slot and puts an entry in the queue of its kind, which combines a
 * FIFO for undelayed work with a heap for the rest. RunNextTask takes the earlier front of the two
 * queues, advances the clock to it and runs the work. Cancelling frees the slot, whose new
 * generation makes the queued entry stale. Prune follows each cancel and each take, because the
 * other methods expect a live front.
 */
#include <framework/CTaskManager.h>

#include <framework/BLLLoggerFactory.h>
#include <framework/CClock.h>
#include <framework/CSafePoint.h>
#include <framework/LogLevel.h>

#include <algorithm>
#include <exception>
#include <string>

namespace zel::framework {
namespace {

void LogTaskFailure(const std::string& reason) {
    BLLLogger* logger = BLLLoggerFactory::GetInstance()->GetLogger("host.taskmanager");
    if (logger && logger->WillWrite(LOG_ERROR)) logger->Error("A task failed: " + reason, __FILE__, __LINE__);
}

// Keeps the task lock for the span of one task, also when the task throws.
class LockSpan {
public:
    explicit LockSpan(int& depth) : m_depth(depth) { ++m_depth; }
    ~LockSpan() { --m_depth; }
    LockSpan(const LockSpan&) = delete;
    LockSpan& operator=(const LockSpan&) = delete;

private:
    int& m_depth;
};

// The queues' order: the front is the entry due first, of those the one scheduled first.
constexpr auto RunsLater = [](const auto& a, const auto& b) { return a.turn > b.turn; };

}  // namespace

CTaskManager::CCtmReverseLock::CCtmReverseLock(CTask*)
    : m_released(std::exchange(CTaskManager::Instance().m_lockDepth, 0)) {}

// Adds the released depth back instead of overwriting, so a lock taken meanwhile and still held
// stays counted.
CTaskManager::CCtmReverseLock::~CCtmReverseLock() { CTaskManager::Instance().m_lockDepth += m_released; }

CTaskManager& CTaskManager::Instance() {
    static CTaskManager instance;
    return instance;
}

void CTaskManager::CtmYield(int milliseconds, CTask*, bool) {
    // A negative time counts as 0, which still runs what is due now.
    const std::uint64_t target = CClock::NowMs() + static_cast<std::uint64_t>(std::max(milliseconds, 0));
    while (RunNextTask(target)) {
    }
    CClock::Get().AdvanceTo(target);
}

CTaskManager::TaskId CTaskManager::Schedule(std::uint64_t delayMs, std::function<void()> work, TaskKind kind) {
    return Add(TakeTurn(delayMs), std::move(work), kind, delayMs == 0);
}

CTaskManager::Turn CTaskManager::TakeTurn(std::uint64_t delayMs) { return {CClock::NowMs() + delayMs, m_nextOrder++}; }

CTaskManager::TaskId CTaskManager::Schedule(const Turn& turn, std::function<void()> work, TaskKind kind) {
    // The turn may have been taken long before, so its order can precede entries already in the
    // FIFO. It therefore goes to the heap even if it is due now.
    return Add(turn, std::move(work), kind, false);
}

CTaskManager::TaskId CTaskManager::Add(const Turn& turn, std::function<void()>&& work, TaskKind kind,
                                       bool dueAtOnce) {
    const std::uint32_t slot = TakeSlot();
    Slot& taken = m_slots[slot];
    taken.work = std::move(work);
    taken.kind = kind;
    QueueOf(kind).Push({turn, slot, taken.generation}, dueAtOnce);
    // The generation fills the upper 32 bits and the slot the lower: generation 3 in slot 5 gives
    // 0x0000000300000005. An old id thus no longer matches once its slot is freed.
    return (TaskId{taken.generation} << 32) | slot;
}

bool CTaskManager::Queue::FrontIsUndelayed() const {
    // An empty queue also answers true, so Front and TakeFront may be called only when the queue
    // holds an entry.
    return delayed.empty() || (!undelayed.empty() && !RunsLater(undelayed.front(), delayed.front()));
}

const CTaskManager::Entry& CTaskManager::Queue::Front() const {
    return FrontIsUndelayed() ? undelayed.front() : delayed.front();
}

// An undelayed entry due before the FIFO's last (a clock installed late went back) takes the heap's way.
void CTaskManager::Queue::Push(const Entry& entry, bool dueAtOnce) {
    if (dueAtOnce && (undelayed.empty() || undelayed.back().turn.dueMs <= entry.turn.dueMs)) {
        undelayed.push_back(entry);
        return;
    }
    delayed.push_back(entry);
    std::push_heap(delayed.begin(), delayed.end(), RunsLater);
}

CTaskManager::Entry CTaskManager::Queue::TakeFront() {
    if (FrontIsUndelayed()) {
        const Entry front = undelayed.front();
        undelayed.pop_front();
        return front;
    }
    std::pop_heap(delayed.begin(), delayed.end(), RunsLater);
    const Entry front = delayed.back();
    delayed.pop_back();
    return front;
}

CTaskManager::StandingId CTaskManager::AddStanding(std::function<void()> work, TaskKind kind) {
    m_standing.push_back({std::move(work), kind});
    return static_cast<StandingId>(m_standing.size() - 1);
}

void CTaskManager::Post(StandingId standing) {
    // A posted entry carries the index of the standing work in place of a slot. An unknown id
    // makes at() throw before anything is queued or counted.
    QueueOf(m_standing.at(standing).kind).Push({TakeTurn(0), standing, POSTED}, true);
    ++m_posts;
}

bool CTaskManager::Cancel(TaskId id) {
    const auto slot = static_cast<std::uint32_t>(id);
    // The generation differs once the task has started, finished or been cancelled, so cancelling
    // it then returns false.
    if (slot >= m_slots.size() || m_slots[slot].generation != id >> 32) return false;
    Queue& queue = QueueOf(m_slots[slot].kind);
    // Counted before the work goes: its destruction may cancel other tasks, and so prune this queue.
    ++queue.stale;
    FreeSlot(slot);
    Prune(queue);
    return true;
}

bool CTaskManager::IsLive(const Entry& entry) const {
    return entry.generation == POSTED || m_slots[entry.slot].generation == entry.generation;
}

std::uint32_t CTaskManager::TakeSlot() {
    std::uint32_t slot = 0;
    if (m_freeSlots.empty()) {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    } else {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    }
    return slot;
}

void CTaskManager::FreeSlot(std::uint32_t slot) {
    Slot& freed = m_slots[slot];
    // Destroyed last: what the work holds may schedule or cancel tasks as it goes.
    const std::function<void()> work = std::exchange(freed.work, nullptr);
    // Never 0: callers hold 0 as "no task".
    if (++freed.generation == 0) freed.generation = 1;
    m_freeSlots.push_back(slot);
}

void CTaskManager::Prune(Queue& queue) {
    // The usual case, after a task ran: nothing was cancelled.
    if (queue.stale == 0) return;
    const auto stale = [this](const Entry& entry) { return !IsLive(entry); };
    // A full sweep waits until more than half of the entries are stale: 3 of 5 trigger it, 2 of 5
    // only trim the front. This spreads its cost over many cancels. Erasing breaks the heap order,
    // so the heap is rebuilt.
    if (queue.stale * 2 > queue.Size()) {
        std::erase_if(queue.undelayed, stale);
        std::erase_if(queue.delayed, stale);
        std::make_heap(queue.delayed.begin(), queue.delayed.end(), RunsLater);
        queue.stale = 0;
        return;
    }
    // stale counts the queue's cancelled entries exactly: with none left, the front is live.
    while (queue.stale > 0 && stale(queue.Front())) {
        queue.TakeFront();
        --queue.stale;
    }
}

const CTaskManager::Queue* CTaskManager::NextQueue(bool peerOnly) const {
    const Queue& peers = m_queues[1];
    const Queue& deliveries = m_queues[0];
    if (peerOnly || deliveries.Empty()) return peers.Empty() ? nullptr : &peers;
    if (peers.Empty() || RunsLater(peers.Front(), deliveries.Front())) return &deliveries;
    return &peers;
}

bool CTaskManager::GetNextDueMs(std::uint64_t& dueMs, bool peerOnly) const {
    const Queue* next = NextQueue(peerOnly);
    if (!next) return false;
    // Left unchanged when nothing is queued; callers have to check the result first.
    dueMs = next->Front().turn.dueMs;
    return true;
}

bool CTaskManager::RunNextTask(std::uint64_t limitMs, bool peerOnly) {
    const Queue* next = NextQueue(peerOnly);
    if (!next || next->Front().turn.dueMs > limitMs) return false;
    Queue& queue = m_queues[next - m_queues];
    const Entry entry = queue.TakeFront();
    // Done before the work runs, because the work may yield and so enter this method again, which
    // needs a live front.
    Prune(queue);
    CClock::Get().AdvanceTo(entry.turn.dueMs);
    if (entry.generation == POSTED) {
        --m_posts;
        Run(m_standing[entry.slot].work);
    } else {
        // The work is moved out and its slot freed before it runs. It can then schedule tasks,
        // even into the same slot, and cancelling its own id returns false.
        std::function<void()> work = std::move(m_slots[entry.slot].work);
        FreeSlot(entry.slot);
        Run(work);
    }
    return true;
}

void CTaskManager::Run(std::function<void()>& work) {
    // Declared before the lock, so it ends after it: deleted objects are collected once the lock
    // depth is back. In a task run from within another, collection waits for the outermost one.
    const CSafePoint safePoint;
    const LockSpan lock(m_lockDepth);
    // An exception ends only its own task; it is logged and the caller can go on with the next
    // one.
    try {
        work();
    } catch (const std::exception& error) {
        LogTaskFailure(error.what());
    } catch (...) {
        LogTaskFailure("an exception that is not a std::exception");
    }
}

}  // namespace zel::framework
