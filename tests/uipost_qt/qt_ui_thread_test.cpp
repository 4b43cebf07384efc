#include "platform/uipost_qt/qt_ui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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

}  // namespace
}  // namespace tessaro::platform
