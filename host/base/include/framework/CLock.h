// The host's scoped lock: holds a CMutex from construction to destruction.
#pragma once

#include <framework/CMutex.h>

namespace zel::framework {

class CLock {
public:
    explicit CLock(CMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CLock() { m_mutex.Unlock(); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

private:
    CMutex& m_mutex;
};

}  // namespace zel::framework
