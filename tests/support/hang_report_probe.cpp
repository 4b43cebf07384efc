// A test that hangs, for the check that the hang report names where it waits.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

[[gnu::noinline]] void WaitsForGood() {
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(HangReportProbe, Hangs) {
    WaitsForGood();
    FAIL() << "ran to its end: the hang report never came";
}

}  // namespace
