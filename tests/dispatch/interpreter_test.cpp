/*
 * Tests ExecuteAction on a fixture set to page 2. "lj" actions send at most one LJ message and
 * write the "Last LJ cmd:" text. "intcmd" actions change the page. A number field that does not
 * parse raises TessaroError naming the text. Further tests cover page stepping at the range ends,
 * the order of the SetPage refresh, and SetDmxLevel's bounds and value mapping.
 */
#include <gtest/gtest.h>

#include <optional>

#include "dispatch/commands.h"
#include "model/errors.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::Action;
using testing::CoreFixture;
using testing::SentMessage;

// One table row: the action, the single LJ message it must send, the command text and page
// afterwards, and the error text if one is raised.
struct ActionCase {
    const char* name;
    TActionRec action;
    std::optional<SentMessage> sent;  // the one LJ message, if any
    const char* lj_text;              // "Last LJ cmd:" afterwards
    int page_after;
    const char* error;  // message of a raised error, or nullptr
};

class InterpreterTest : public ::testing::TestWithParam<ActionCase> {};

// Every case starts on page 2, so a page_after of 2 means the page stayed put. Messages and text
// are still checked after an error, which shows that a failed parse sends and writes nothing.
TEST_P(InterpreterTest, ActionGivesExactlyItsEffect) {
    const ActionCase& c = GetParam();
    CoreFixture fx;
    SetPage(*fx.core, 2);
    try {
        ExecuteAction(*fx.core, c.action);
        EXPECT_EQ(c.error, nullptr) << "expected an error";
    } catch (const TessaroError& e) {
        ASSERT_NE(c.error, nullptr) << e.what();
        EXPECT_STREQ(e.what(), c.error);
    }
    if (c.sent) {
        ASSERT_EQ(fx.ljMessages().size(), 1u);
        EXPECT_EQ(fx.ljMessages()[0], *c.sent);
    } else {
        EXPECT_TRUE(fx.ljMessages().empty());
    }
    EXPECT_EQ(fx.core->status.lbl_lj_cmd, c.lj_text);
    EXPECT_EQ(fx.core->state.current_page, c.page_after);
}

// Builds an expected LJ message from a fixed first value, the command number and the two
// parameters.
const SentMessage Lj(std::uint32_t msg, std::int32_t w, std::int32_t l) {
    return {7, msg, w, l};
}

// Kind and command words match only in lower case. Numbers parse as integers: "0012" sends and
// shows 12, "-3" passes, and "1a" or "" raise. Seq off sends -1 in both parameters in place of the
// number. Cue ignores the state field, and hotkey acts only on press and release. pagechange reads
// its page from the third field (3, while the last field holds 7) and ignores pages outside 1 to
// 16.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, InterpreterTest,
    ::testing::Values(
        ActionCase{"EmptyKind", Action("", "execcmd", "cue", "", "5"), {}, "", 2, nullptr},
        ActionCase{"UpperCaseKind", Action("LJ", "execcmd", "cue", "", "5"), {}, "", 2, nullptr},
        ActionCase{"UnknownCommand", Action("lj", "exec", "cue", "", "5"), {}, "", 2, nullptr},
        ActionCase{"SeqOn", Action("lj", "execcmd", "seq", "on", "5"), Lj(2028, 5, 1), "Seq on : 5",
                   2, nullptr},
        ActionCase{"SeqOffCarriesMinusOne", Action("lj", "execcmd", "seq", "off", "0012"),
                   Lj(2028, -1, -1), "Seq off : 12", 2, nullptr},
        ActionCase{
            "SeqOtherState", Action("lj", "execcmd", "seq", "toggle", "5"), {}, "", 2, nullptr},
        ActionCase{"CapitalSeq", Action("lj", "execcmd", "Seq", "on", "5"), {}, "", 2, nullptr},
        ActionCase{"CueIgnoresState", Action("lj", "execcmd", "cue", "off", "0007"), Lj(2026, 7, 1),
                   "Cue : 7", 2, nullptr},
        ActionCase{"Cuelist", Action("lj", "execcmd", "cuelist", "", "3"), Lj(2025, 3, 1),
                   "Cuelist : 3", 2, nullptr},
        ActionCase{"BGCue", Action("lj", "execcmd", "bgcue", "", "-3"), Lj(2029, -3, 1),
                   "BGCue : -3", 2, nullptr},
        ActionCase{"HotkeyPress", Action("lj", "execcmd", "hotkey", "press", "65"), Lj(2030, 65, 0),
                   "Hotkey down : 65", 2, nullptr},
        ActionCase{"HotkeyRelease", Action("lj", "execcmd", "hotkey", "release", "65"),
                   Lj(2031, 65, 0), "Hotkey up : 65", 2, nullptr},
        ActionCase{"HotkeyOnDoesNothing",
                   Action("lj", "execcmd", "hotkey", "on", "65"),
                   {},
                   "",
                   2,
                   nullptr},
        ActionCase{"EmptyNumber",
                   Action("lj", "execcmd", "cue", "", ""),
                   {},
                   "",
                   2,
                   "'' is not a valid integer value"},
        ActionCase{"LetterInNumber",
                   Action("lj", "execcmd", "seq", "on", "1a"),
                   {},
                   "",
                   2,
                   "'1a' is not a valid integer value"},
        ActionCase{"PageChangeReadsObject",
                   Action("intcmd", "pagechange", "3", "", "7"),
                   {},
                   "",
                   3,
                   nullptr},
        ActionCase{"PageUp", Action("intcmd", "page+"), {}, "", 3, nullptr},
        ActionCase{"PageDown", Action("intcmd", "page-"), {}, "", 1, nullptr},
        ActionCase{"PageOutsideRangeSelectsNothing",
                   Action("intcmd", "pagechange", "17"),
                   {},
                   "",
                   2,
                   nullptr},
        ActionCase{
            "PageZeroSelectsNothing", Action("intcmd", "pagechange", "0"), {}, "", 2, nullptr},
        ActionCase{"PageNotANumber",
                   Action("intcmd", "pagechange", "x"),
                   {},
                   "",
                   2,
                   "'x' is not a valid integer value"},
        ActionCase{"UnknownIntcmd", Action("intcmd", "pagejump", "3"), {}, "", 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// page+ on page 16 and page- on page 1 change nothing: no page, no text, no refresh.
TEST(Pages, PageUpAndDownStopAtTheEndsWithoutRefreshing) {
    // Each case starts at one end of the page range and checks that stepping past it leaves the
    // page, the page text, the editor labels and the MIDI output untouched.
    const struct {
        const char* name;
        int page;
        void (*step)(Core&);
    } cases[] = {{"page+ on 16", 16, PageUp}, {"page- on 1", 1, PageDown}};
    for (const auto& c : cases) {
        CoreFixture fx;
        fx.DefineButtons(2);
        fx.DefineFaders(2);
        SetPage(*fx.core, c.page);
        fx.midi.sent.clear();
        fx.core->status.lbl_currentpage = "before";
        fx.core->fader_editor.lbl_fader_id = "before";
        c.step(*fx.core);
        EXPECT_EQ(fx.core->state.current_page, c.page) << c.name;
        EXPECT_TRUE(fx.midi.sent.empty()) << c.name << ": the surface was refreshed";
        EXPECT_EQ(fx.core->status.lbl_currentpage, "before") << c.name;
        EXPECT_EQ(fx.core->fader_editor.lbl_fader_id, "before")
            << c.name << ": the editors were refreshed";
    }
}

// Faders go out before buttons. Faders on 81 and 82 send positions 0 and 99; buttons on 10 to 12
// send 127 only for button 3's glow. Away from page 1 both ignorepage boxes are disabled. Page 1
// enables them, and its empty label leaves "P 1 - ".
TEST(Pages, SetPageWritesThePageTextAndRefreshesFadersThenButtons) {
    CoreFixture fx;
    fx.DefineFaders(2, 176, 81);
    fx.DefineButtons(3, 144, 10);
    fx.core->show.page(12).label.assign("Finale");
    fx.core->show.fader(12, 2).position = 99;
    fx.core->show.button(12, 3).glow = 1;
    SetPage(*fx.core, 12);
    EXPECT_EQ(fx.core->status.Label13, "P 12 - Finale");
    EXPECT_EQ(fx.core->status.lbl_currentpage, "P 12 - Finale");
    using testing::ShortMessage;
    const std::vector<ShortMessage> expected{
        {176, 81, 0}, {176, 82, 99}, {144, 10, 0}, {144, 11, 0}, {144, 12, 127}};
    EXPECT_EQ(fx.midi.sent, expected);
    EXPECT_FALSE(fx.core->button_editor.ignorepage_enabled);
    EXPECT_FALSE(fx.core->fader_editor.ignorepage_enabled);
    SetPage(*fx.core, 1);
    EXPECT_TRUE(fx.core->button_editor.ignorepage_enabled);
    EXPECT_EQ(fx.core->status.lbl_currentpage, "P 1 - ");
}

// Choosing the page already active still sends the one defined button's light.
TEST(Pages, SetPageToTheCurrentPageStillRefreshes) {
    CoreFixture fx;
    fx.DefineButtons(1);
    SetPage(*fx.core, 5);
    fx.midi.sent.clear();
    SetPage(*fx.core, 5);
    EXPECT_EQ(fx.midi.sent.size(), 1u);
}

// channel and value go in; stored_channel is the entry read back and expected its level, where -1
// means untouched.
struct LevelCase {
    int channel, value, stored_channel, expected;
};

class DmxLevelTest : public ::testing::TestWithParam<LevelCase> {};

// Every entry starts at -1, so counting the entries that differ shows that at most one was
// written.
TEST_P(DmxLevelTest, StoresWithinTheTable) {
    CoreFixture fx;
    fx.core->state.dmx_levels.fill(-1);
    SetDmxLevel(*fx.core, GetParam().channel, GetParam().value);
    EXPECT_EQ(fx.core->state.dmxLevel(GetParam().stored_channel), GetParam().expected);
    int changed = 0;
    for (int level : fx.core->state.dmx_levels) changed += level != -1;
    EXPECT_LE(changed, 1);
}

// A value of 254 is stored as 255, while 253 and 0 pass through. Channels 1 to 512 are accepted;
// 0, 513 and -4 change nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DmxLevelTest,
                         ::testing::Values(LevelCase{10, 254, 10, 255}, LevelCase{10, 253, 10, 253},
                                           LevelCase{10, 0, 10, 0}, LevelCase{0, 200, 1, -1},
                                           LevelCase{512, 7, 512, 7}, LevelCase{513, 7, 512, -1},
                                           LevelCase{-4, 7, 1, -1}));

}  // namespace
}  // namespace tessaro
