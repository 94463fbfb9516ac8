/*
 * Checks that CLock holds its mutex until its scope ends.
 */
#include <framework/CLock.h>
#include <framework/CMutex.h>

#include <gtest/gtest.h>

#include <thread>

namespace zel::framework {
namespace {

// Tries from a second thread because the holder's own attempt would prove nothing, and releases
// the mutex again if it got it.
bool TryLockFromAnotherThread(CMutex& mutex) {
    bool locked = false;
    std::thread other([&] {
        locked = mutex.TryLock();
        if (locked) mutex.Unlock();
    });
    other.join();
    return locked;
}

TEST(CLockTest, HoldsTheMutexForItsScope) {
    CMutex mutex;
    {
        CLock lock(mutex);
        EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    }
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

}  // namespace
}  // namespace zel::framework
