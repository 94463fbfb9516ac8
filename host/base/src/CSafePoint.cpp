#include <framework/CSafePoint.h>

#include <framework/CMetaClass.h>
#include <framework/CScriptable.h>

namespace zel::framework {
namespace {

struct PendingObjects {
    // In the order they were deleted; a freed or forgotten object leaves a null slot until compacted.
    std::vector<CScriptable*> slots;
    int depth = 0;
    int holds = 0;
    bool collecting = false;
};

PendingObjects& Pending() {
    // Never destroyed: deleted objects still waiting at exit stay reachable.
    static PendingObjects* const pending = new PendingObjects;
    return *pending;
}

}  // namespace

CSafePoint::CSafePoint() { ++Pending().depth; }

CSafePoint::~CSafePoint() {
    --Pending().depth;
    Collect();
}

CSafePoint::Hold::Hold() { ++Pending().holds; }

CSafePoint::Hold::~Hold() { --Pending().holds; }

bool CSafePoint::IsInsideScope() { return Pending().depth > 0; }

std::size_t CSafePoint::GetPendingCount() {
    std::size_t count = 0;
    for (const CScriptable* object : Pending().slots)
        if (object) ++count;
    return count;
}

void CSafePoint::Defer(CScriptable& object) {
    PendingObjects& pending = Pending();
    object.m_pendingSlot = static_cast<std::uint32_t>(pending.slots.size());
    pending.slots.push_back(&object);
}

void CSafePoint::Forget(CScriptable& object) {
    if (object.m_pendingSlot == CScriptable::NOT_PENDING) return;
    Pending().slots[object.m_pendingSlot] = nullptr;
    object.m_pendingSlot = CScriptable::NOT_PENDING;
}

void CSafePoint::Collect() {
    PendingObjects& pending = Pending();
    if (pending.slots.empty() || pending.depth > 0 || pending.holds > 0 || pending.collecting) return;
    pending.collecting = true;
    // By index: a destructor may delete further objects (appended) or free one directly (nulled).
    for (std::size_t i = 0; i < pending.slots.size(); ++i) {
        CScriptable* object = pending.slots[i];
        if (!object || object->m_keptForApply) continue;
        Forget(*object);
        object->GetMetaClass().Destroy(object);
    }
    std::vector<CScriptable*> kept;
    for (CScriptable* object : pending.slots) {
        if (!object) continue;
        object->m_pendingSlot = static_cast<std::uint32_t>(kept.size());
        kept.push_back(object);
    }
    pending.slots = std::move(kept);
    pending.collecting = false;
}

}  // namespace zel::framework
