// The "LJ Status:" field follows LJ: found and answering, not found, found but silent; a
// link that cannot work at all says why once.

#include <gtest/gtest.h>

#include "tests/support/core_fixture.h"

namespace tessaro::testing {
namespace {

// found is the handle the fixture's window look-up returns, where 0 means none. silent adds that
// handle to the fixture's lost set.
struct LjStatusCase {
    const char* name;
    WindowHandle found;  // what the look-up finds
    bool silent;         // that window does not answer
    const char* status;
};

class LjStatus : public ::testing::TestWithParam<LjStatusCase> {};

// lj_online follows only whether a window was found, so a silent window counts as online while the
// label says "No answer". None of these cases reports an error.
TEST_P(LjStatus, TheLookUpShowsWhetherLjIsThereAndAnswers) {
    CoreFixture f;
    const LjStatusCase& c = GetParam();
    f.windows.lj_window = c.found;
    if (c.silent) f.windows.lost.insert(c.found);
    f.lj.LookUpTick();
    EXPECT_EQ(f.core->status.lbl_lj_status, c.status);
    EXPECT_EQ(f.core->state.lj_online, c.found != 0);
    EXPECT_TRUE(f.messages.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LjStatus,
                         ::testing::Values(LjStatusCase{"Answering", 7, false, "Online"},
                                           LjStatusCase{"Absent", 0, false, "Offline"},
                                           LjStatusCase{"Silent", 7, true, "No answer"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixture's LJ window is 7. Once it is lost, the send that times out changes the label at
// once, and the command text is still written. The sends that follow leave the state as it was and
// raise no StatusTexts notice. The label returns to Online only on a tick after the window answers
// again.
TEST(LjStatusChanges, ASendThatGivesUpShowsAtOnceAndTheNextAnswerShowsOnline) {
    CoreFixture f;
    int notices = 0;
    f.core->notices.subscribe([&](Changed what) { notices += what == Changed::StatusTexts; });
    f.lj.LookUpTick();
    ASSERT_EQ(f.core->status.lbl_lj_status, "Online");

    f.windows.lost.insert(7);  // the next send times out
    f.lj.SendCue(12);
    EXPECT_EQ(f.core->status.lbl_lj_status, "No answer");
    EXPECT_EQ(f.core->status.lbl_lj_cmd, "Cue : 12");
    notices = 0;
    f.lj.SendDmxFrame();
    f.lj.RequestCommandLists();
    EXPECT_EQ(notices, 0) << "nothing changed, nothing to redraw";
    f.lj.LookUpTick();
    EXPECT_EQ(f.core->status.lbl_lj_status, "No answer");

    f.windows.lost.clear();  // it answered late: the look-up sees it again
    f.lj.LookUpTick();
    EXPECT_EQ(f.core->status.lbl_lj_status, "Online");
    f.windows.lj_window = 0;
    f.lj.LookUpTick();
    EXPECT_EQ(f.core->status.lbl_lj_status, "Offline");
}

// Three ticks on an unusable link give a single error: the reason, prefixed with "LJ cannot be
// reached: " and closed with a period.
TEST(LjStatusChanges, ALinkThatCannotWorkSaysWhyOnceAndStaysOffline) {
    CoreFixture f;
    f.windows.lj_window = 0;
    f.windows.unavailable = "the folder \"/run/x\" cannot be used: it belongs to another user";
    for (int i = 0; i < 3; ++i) f.lj.LookUpTick();
    EXPECT_EQ(f.core->status.lbl_lj_status, "Offline");
    EXPECT_EQ(f.messages.errors,
              std::vector<std::string>{"LJ cannot be reached: the folder \"/run/x\" cannot be "
                                       "used: it belongs to another user."});
}

}  // namespace
}  // namespace tessaro::testing
