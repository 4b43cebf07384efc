// A second copy of the real program while the first runs: it says that Tessaro already runs
// and opens nothing (no window for LJ to see, no port), and the first one runs on. A first
// copy killed outright leaves nothing that blocks the next start.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/single_start.h"
#include "tests/support/child_process.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SecondCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        root = temp.path();
        // The program keeps its settings beside itself: a copy of it in a folder of our own.
        fs::create_directories(root + "/bin");
        fs::copy_file(TESSARO_PATH, root + "/bin/tessaro");
        std::ofstream(root + "/bin/Tessaro2_GeneralSetup.ini")
            << "[startup]\nload_last_device=0\nload_last_tessarofile=0\n";
    }
    // A copy on the offscreen display, in this test's own runtime folder (or in `runtime`).
    std::unique_ptr<ChildProcess> Launch(const std::string& out, std::string runtime = {}) {
        if (runtime.empty()) runtime = root;
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{root + "/bin/tessaro"},
            ChildProcess::Env{{"XDG_RUNTIME_DIR", runtime},
                              {"XDG_CONFIG_HOME", root + "/config"},
                              {"QT_QPA_PLATFORM", "offscreen"}},
            root + "/" + out);
    }
    // The program's local windows on the link (one socket each) of the runtime folder.
    int LinkWindows(std::string runtime = {}) const {
        if (runtime.empty()) runtime = root;
        int n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(runtime + "/tessaro-link", ec), end; !ec && it != end;
             it.increment(ec)) {
            n += it->path().filename().string().starts_with("window-") ? 1 : 0;
        }
        return n;
    }
    std::string Text(const std::string& out) const {
        std::ifstream in(root + "/" + out);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempFolder temp;
    std::string root;
};

TEST_F(SecondCopy, IsToldThatTessaroRunsAndOpensNothing) {
    auto first = Launch("first.out");
    // Both of the first copy's link windows (main window and LJ command list) are up before
    // they are counted.
    ASSERT_TRUE(WaitFor([&] { return LinkWindows() >= 2 || !first->Running(); }, 30s))
        << "the first copy never came up";
    ASSERT_TRUE(first->Running()) << Text("first.out");
    const int windows = LinkWindows();

    auto second = Launch("second.out");
    LineReader said(root + "/second.out");
    const auto line = said.NextMatching(
        [](const std::string& l) { return l.find(kAlreadyRunning) != std::string::npos; }, 30s);
    EXPECT_TRUE(line.has_value()) << Text("second.out");
    EXPECT_EQ(LinkWindows(), windows);
    second->Kill();  // nobody here to press OK
    EXPECT_TRUE(first->Running());
    first->Stop();
}

// Started over ssh, with `sudo -u` or from a desktop entry, a copy sees another runtime
// folder; it is the same user's, and the surface is the same.
TEST_F(SecondCopy, InAnotherRuntimeFolderIsToldAllTheSameAndEnds) {
    auto first = Launch("first.out");
    ASSERT_TRUE(WaitFor([&] { return LinkWindows() >= 2 || !first->Running(); }, 30s))
        << "the first copy never came up";
    ASSERT_TRUE(first->Running()) << Text("first.out");

    const std::string elsewhere = root + "/elsewhere";
    fs::create_directories(elsewhere);
    auto second = Launch("second.out", elsewhere);
    LineReader said(root + "/second.out");
    const auto line = said.NextMatching(
        [](const std::string& l) { return l.find(kAlreadyRunning) != std::string::npos; }, 30s);
    EXPECT_TRUE(line.has_value()) << Text("second.out");
    EXPECT_EQ(LinkWindows(elsewhere), 0);
    second->Kill();  // nobody here to press OK
    EXPECT_TRUE(first->Running());
    first->Stop();
}

TEST_F(SecondCopy, AFirstCopyKilledOutrightDoesNotBlockTheNextStart) {
    auto first = Launch("first.out");
    ASSERT_TRUE(WaitFor([&] { return LinkWindows() > 0 || !first->Running(); }, 30s))
        << "the first copy never came up";
    first->Kill();

    auto next = Launch("next.out");
    // It comes up: its own window appears on the link, and it says nothing of another copy.
    EXPECT_TRUE(WaitFor(
        [&] {
            return Text("next.out").find(kAlreadyRunning) != std::string::npos ||
                   (next->Running() && LinkWindows() > 0);
        },
        30s));
    EXPECT_EQ(Text("next.out").find(kAlreadyRunning), std::string::npos) << Text("next.out");
    EXPECT_TRUE(next->Running());
    next->Stop();
}

}  // namespace
}  // namespace tessaro::testing
