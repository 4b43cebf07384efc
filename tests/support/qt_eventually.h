#pragma once
// Waiting for what the Qt event loop does next, with failures reported to GoogleTest. Qt's
// QTRY_ macros report to Qt Test instead, so inside a GoogleTest test they can never fail it.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

namespace test_support {

// Runs the event loop until `done` holds; false when it never did within the time.
inline bool EventuallyTrue(const std::function<bool()>& done, int timeout_ms = 20000) {
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= timeout_ms) return false;
        QTest::qWait(10);
    }
    return true;
}

}  // namespace test_support

// The event loop runs until both sides are equal (at most 20 s); then they are compared, so a
// failure shows the values seen last.
#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                   \
    do {                                                                                         \
        test_support::EventuallyTrue([&] { return static_cast<bool>((actual) == (expected)); }); \
        EXPECT_EQ(actual, expected);                                                             \
    } while (0)

#define EXPECT_EVENTUALLY_TRUE(condition)                                           \
    do {                                                                            \
        test_support::EventuallyTrue([&] { return static_cast<bool>(condition); }); \
        EXPECT_TRUE(condition) << #condition;                                       \
    } while (0)
