// libjack stops its threads with asynchronous cancellation, also while they run our callbacks.

#include "platform/midi/jack_cancel.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>

namespace tessaro {
namespace {

struct Callback {
    std::mutex held;
    std::atomic<bool> inside{false}, cancelled{false}, body_done{false}, after{false};
    std::atomic<int> spins{0};
};

// A thread set up as libjack sets up its own, running a callback that holds a lock.
void* RunsTheCallback(void* arg) {
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    auto* callback = static_cast<Callback*>(arg);
    platform::WithCancelDeferred([callback] {
        std::lock_guard lock(callback->held);
        callback->inside.store(true);
        // No cancellation point here: only the asynchronous kind could stop it.
        while (!callback->cancelled.load()) {
        }
        for (int i = 0; i < 1000000; ++i) callback->spins.fetch_add(1, std::memory_order_relaxed);
        callback->body_done.store(true);
    });
    callback->after.store(true);
    return nullptr;
}

TEST(JackCancel, ACancellationDuringACallbackActsOnceItsBodyHasReturnedItsLock) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not follow asynchronous cancellation";
#endif
    Callback callback;
    pthread_t thread{};
    ASSERT_EQ(pthread_create(&thread, nullptr, &RunsTheCallback, &callback), 0);
    while (!callback.inside.load()) {
    }
    ASSERT_EQ(pthread_cancel(thread), 0);
    callback.cancelled.store(true);
    // (glibc leaves the result empty for a cancellation that acts when it is enabled again.)
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_TRUE(callback.body_done.load()) << "the cancellation cut the callback short";
    EXPECT_FALSE(callback.after.load()) << "the cancellation was lost";
    EXPECT_TRUE(callback.held.try_lock()) << "the callback's lock stayed held";
    callback.held.unlock();
}

}  // namespace
}  // namespace tessaro
