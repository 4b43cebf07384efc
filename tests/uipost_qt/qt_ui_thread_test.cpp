#include "platform/uipost_qt/qt_ui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace tessaro::platform {
namespace {

class QtUiThreadTest : public ::testing::Test {
  protected:
    // Runs the event loop until `done` or a generous deadline.
    template <class Done>
    bool RunUntil(Done done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    int argc_ = 1;
    char name_[8] = "tests";
    char* argv_[1] = {name_};
    QCoreApplication app_{argc_, argv_};
    QtUiThread ui_;
};

TEST_F(QtUiThreadTest, PostsFromAnotherThreadRunOnThisOneInOrder) {
    std::vector<std::uint32_t> handled;
    std::vector<std::uintptr_t> params;
    bool all_here = true;
    const auto here = std::this_thread::get_id();
    auto target = ui_.CreateTarget([&](std::uint32_t msg, std::uintptr_t param) {
        all_here = all_here && std::this_thread::get_id() == here;
        handled.push_back(msg);
        params.push_back(param);
    });
    std::thread poster([&] {
        for (std::uint32_t i = 0; i < 500; ++i) target->Post(i, i * 2);
    });
    poster.join();
    ASSERT_TRUE(RunUntil([&] { return handled.size() == 500; }));
    EXPECT_TRUE(all_here);
    for (std::uint32_t i = 0; i < 500; ++i) {
        EXPECT_EQ(handled[i], i);
        EXPECT_EQ(params[i], i * 2u);
    }
}

TEST_F(QtUiThreadTest, ATargetThatIsGoneDropsItsPosts) {
    int handled = 0;
    auto target = ui_.CreateTarget([&](std::uint32_t, std::uintptr_t) { ++handled; });
    auto other = ui_.CreateTarget([&](std::uint32_t, std::uintptr_t) { handled += 100; });
    target->Post(963);
    target->Post(963);
    other->Post(963);
    target.reset();
    ASSERT_TRUE(RunUntil([&] { return handled >= 100; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 100);
}

// Raises from several threads at once: the handler runs on this thread, fewer times than
// it was raised, and a run that starts after a raise sees what was done before that raise.
TEST_F(QtUiThreadTest, AWakeUpRaisedFromManyThreadsRunsHereAndMissesNoRaise) {
    constexpr int kThreads = 4, kRaises = 5000;
    std::atomic<int> done{0};
    int runs = 0, last_seen = 0;
    bool all_here = true;
    const auto here = std::this_thread::get_id();
    auto wake = ui_.CreateWake([&] {
        all_here = all_here && std::this_thread::get_id() == here;
        ++runs;
        last_seen = done.load();
    });
    std::vector<std::thread> raisers;
    for (int t = 0; t < kThreads; ++t) {
        raisers.emplace_back([&] {
            for (int i = 0; i < kRaises; ++i) {
                done.fetch_add(1);
                wake->Raise();
            }
        });
    }
    // The event loop runs meanwhile, so that raises and runs interleave.
    RunUntil([&] { return done.load() == kThreads * kRaises; });
    for (auto& t : raisers) t.join();
    ASSERT_TRUE(RunUntil([&] { return last_seen == kThreads * kRaises; }));
    EXPECT_TRUE(all_here);
    EXPECT_GE(runs, 1);
    EXPECT_LT(runs, kThreads * kRaises);
    // A raise written after the run that already saw the last count runs once more; then,
    // with nothing raised since, nothing runs.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int runs_before = runs;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(runs, runs_before);
}

TEST_F(QtUiThreadTest, AWakeUpThatIsGoneDropsItsRaise) {
    int handled = 0;
    auto wake = ui_.CreateWake([&] { ++handled; });
    auto other = ui_.CreateWake([&] { handled += 100; });
    wake->Raise();
    other->Raise();
    wake.reset();
    ASSERT_TRUE(RunUntil([&] { return handled >= 100; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 100);
}

}  // namespace
}  // namespace tessaro::platform
