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
    if (logger && logger->IsEnabledFor(LOG_ERROR)) logger->Error("A task failed: " + reason, __FILE__, __LINE__);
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

}  // namespace

CTaskManager::CCtmReverseLock::CCtmReverseLock(CTask*)
    : m_released(std::exchange(CTaskManager::Instance().m_lockDepth, 0)) {}

CTaskManager::CCtmReverseLock::~CCtmReverseLock() { CTaskManager::Instance().m_lockDepth += m_released; }

CTaskManager& CTaskManager::Instance() {
    static CTaskManager instance;
    return instance;
}

void CTaskManager::CtmYield(int milliseconds, CTask*, bool) {
    const std::uint64_t target = CClock::NowMs() + static_cast<std::uint64_t>(std::max(milliseconds, 0));
    while (RunNextTask(target)) {
    }
    CClock::Get().AdvanceTo(target);
}

CTaskManager::TaskId CTaskManager::Schedule(std::uint64_t delayMs, std::function<void()> work, TaskKind kind) {
    const TaskId id = m_nextId++;
    const Key key{CClock::NowMs() + delayMs, id};
    m_tasks.emplace(key, Task{std::move(work), kind});
    m_keys.emplace(id, key);
    return id;
}

bool CTaskManager::Cancel(TaskId id) {
    const auto found = m_keys.find(id);
    if (found == m_keys.end()) return false;
    m_tasks.erase(found->second);
    m_keys.erase(found);
    return true;
}

std::map<CTaskManager::Key, CTaskManager::Task>::const_iterator CTaskManager::FindNext(bool peerOnly) const {
    return std::find_if(m_tasks.begin(), m_tasks.end(),
                        [peerOnly](const auto& entry) { return !peerOnly || entry.second.kind == TaskKind::Peer; });
}

bool CTaskManager::GetNextDueMs(std::uint64_t& dueMs, bool peerOnly) const {
    const auto next = FindNext(peerOnly);
    if (next == m_tasks.end()) return false;
    dueMs = next->first.first;
    return true;
}

bool CTaskManager::RunNextTask(std::uint64_t limitMs, bool peerOnly) {
    const auto next = FindNext(peerOnly);
    if (next == m_tasks.end() || next->first.first > limitMs) return false;
    auto node = m_tasks.extract(next);
    m_keys.erase(node.key().second);
    CClock::Get().AdvanceTo(node.key().first);
    Run(node.mapped().work);
    return true;
}

void CTaskManager::Run(std::function<void()>& work) {
    const CSafePoint safePoint;
    const LockSpan lock(m_lockDepth);
    try {
        work();
    } catch (const std::exception& error) {
        LogTaskFailure(error.what());
    } catch (...) {
        LogTaskFailure("an exception that is not a std::exception");
    }
}

}  // namespace zel::framework
