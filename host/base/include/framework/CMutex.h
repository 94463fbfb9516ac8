// The host's mutex: a thin wrapper of std::mutex, locked through CLock. Not recursive.
#pragma once

#include <mutex>

namespace zel::framework {

class CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

private:
    std::mutex m_mutex;
};

}  // namespace zel::framework
