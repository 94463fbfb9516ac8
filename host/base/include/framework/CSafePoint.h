// Where objects marked deleted are freed.
//
// MarkDelete hides an object at once but frees it only at a safe point, so that pointers still held by
// the running code stay valid. A command run, an apply and a pump step each open a CSafePoint scope;
// when the outermost scope closes, every deleted object is freed (except those kept for the next
// apply's removed lists, see CScriptable::MarkAllApplied). Code outside any scope (a main loop, a test)
// calls Collect. Not thread-safe.
#pragma once

#include <cstddef>
#include <vector>

namespace zel::framework {

class CScriptable;

class CSafePoint {
public:
    CSafePoint();
    ~CSafePoint();
    CSafePoint(const CSafePoint&) = delete;
    CSafePoint& operator=(const CSafePoint&) = delete;

    // Frees the deleted objects now, unless a scope is open (then the outermost scope's end does).
    static void Collect();
    static bool IsInsideScope();
    // Objects marked deleted and not yet freed.
    static std::size_t GetPendingCount();

private:
    friend class CScriptable;

    // The object is freed at the next safe point.
    static void Defer(CScriptable& object);
    // The object is being freed by other means; forget it.
    static void Forget(CScriptable& object);

    // While one is held, Collect frees nothing; releasing it collects nothing either.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};

}  // namespace zel::framework
