/*
 * Tests the editor handlers on a CoreFixture. Showing a fader record fills the editor and, when
 * the slider's value changes, runs the slider handler; the handler stores the position, sets the
 * patched DMX level and sends the position out. Button edits follow the page rule, and the ID and
 * threshold arrows are checked to stay within their ranges.
 */
#include "dispatch/editors.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dispatch/commands.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;
using testing::ShortMessage;

// Position 127 shows as slider value 0, so the slider runs inverted. The handler then puts patched
// channel 10 at 255 and sends 127 on the first fader's default slot, 176/81.
TEST(Editors, ShowingASliderThatMovesRunsItsHandler) {
    CoreFixture fx;
    fx.DefineFaders(1);
    TFaderRec& rec = fx.core->show.fader(1, 1);
    rec.position = 127;
    rec.dmxpatch = 10;
    ShowFaderDetails(*fx.core);
    EXPECT_EQ(fx.core->fader_editor.TrackBar2, 0);
    EXPECT_EQ(fx.core->state.dmxLevel(10), 255);
    EXPECT_EQ(fx.windows.copies.size(), 1u);
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 81, 127}}));

    // The second show finds the slider already at 0.
    fx.midi.sent.clear();
    ShowFaderDetails(*fx.core);  // nothing moved: nothing sent
    EXPECT_TRUE(fx.midi.sent.empty());
}

// Each case first sets the slider to 64 so that showing the record always moves it. The clamped
// position is then written back to the record; for example, 128 becomes 127 with slider 0.
TEST(Editors, APositionOutsideTheSliderRangeIsShownAtItsEnd) {
    // A show file can hold any 32-bit position; the slider shows its nearest end, and
    // its handler stores what it shows.
    const struct {
        std::int32_t stored;
        int slider, position;
    } cases[] = {
        {-1128481604, 127, 0}, {INT32_MIN, 127, 0}, {-1, 127, 0},
        {128, 0, 127},         {INT32_MAX, 0, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CoreFixture fx;
        fx.DefineFaders(1);
        TFaderRec& rec = fx.core->show.fader(1, 1);
        rec.position = c.stored;
        rec.dmxpatch = 3;
        fx.core->fader_editor.TrackBar2 = 64;  // something else was shown before
        ShowFaderDetails(*fx.core);
        EXPECT_EQ(fx.core->fader_editor.TrackBar2, c.slider);
        EXPECT_EQ(rec.position, c.position);
        // Only the top end gives full level; a clamped 0 leaves the channel at 0.
        EXPECT_EQ(fx.core->state.dmxLevel(3), c.position == 127 ? 255 : 0);
    }
}

// Button 5 ignores pages. On page 3 its checkbox shows set but is disabled. A 40-character caption
// lands in the page 1 record, cut to 30, and page 3's record stays empty.
TEST(Editors, EditsGoThroughThePageRule) {
    CoreFixture fx;
    fx.DefineButtons(8);
    fx.core->show.button(1, 5).ignorepage = 1;
    SetPage(*fx.core, 3);
    fx.core->state.selected_button = 5;
    ShowButtonDetails(*fx.core);
    EXPECT_TRUE(fx.core->button_editor.check_btn_ignorepage);
    EXPECT_FALSE(fx.core->button_editor.ignorepage_enabled);
    ButtonCaptionChanged(*fx.core, std::string(40, 'x'));
    EXPECT_EQ(fx.core->show.button(1, 5).caption.str(), std::string(30, 'x'));
    EXPECT_TRUE(fx.core->show.button(3, 5).caption.empty());
}

// In the fixture's default layout button 2 answers on 176/74, and a lit glow goes out as 127.
TEST(Editors, GlowClickStoresAndSendsTheLight) {
    CoreFixture fx;
    fx.DefineButtons(2);
    fx.core->state.selected_button = 2;
    ButtonGlowClicked(*fx.core, true);
    EXPECT_EQ(fx.core->show.button(1, 2).glow, 1);
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 74, 127}}));
}

// With nothing defined, the up arrow keeps the selection at 1. With 8 buttons defined, twelve
// steps either way stop at 8 and at 1, and the ID label follows.
TEST(Editors, IdArrowsStayWithinTheDefinedControls) {
    CoreFixture fx;
    ButtonIdUp(*fx.core);  // nothing defined
    EXPECT_EQ(fx.core->state.selected_button, 1);
    fx.DefineButtons(8);
    for (int i = 0; i < 12; ++i) ButtonIdUp(*fx.core);
    EXPECT_EQ(fx.core->state.selected_button, 8);
    EXPECT_EQ(fx.core->button_editor.lbl_button_id, "8");
    for (int i = 0; i < 12; ++i) ButtonIdDown(*fx.core);
    EXPECT_EQ(fx.core->state.selected_button, 1);
}

// A count of 500 exceeds one page, so both arrows stop at kControlCount, shown as "128".
TEST(Editors, IdArrowsNeverPassThe128RecordsOfAPage) {
    CoreFixture fx;
    fx.core->device.buttons.count = 500;  // as a damaged device file may carry
    fx.core->device.faders.count = 500;
    for (int i = 0; i < 200; ++i) {
        ButtonIdUp(*fx.core);
        FaderIdUp(*fx.core);
    }
    EXPECT_EQ(fx.core->state.selected_button, kControlCount);
    EXPECT_EQ(fx.core->state.selected_fader, kControlCount);
    EXPECT_EQ(fx.core->fader_editor.lbl_fader_id, "128");
}

// 130 single steps are more than the range needs, so each threshold must stop at its end, and the
// down label shows the clamped 0.
TEST(Editors, ThresholdArrowsStopAt127AndZero) {
    CoreFixture fx;
    for (int i = 0; i < 130; ++i) FaderThresholdUpStep(*fx.core, +1);
    EXPECT_EQ(fx.core->show.fader(1, 1).threshold_up, 127);
    for (int i = 0; i < 130; ++i) FaderThresholdDownStep(*fx.core, -1);
    EXPECT_EQ(fx.core->show.fader(1, 1).threshold_down, 0);
    EXPECT_EQ(fx.core->fader_editor.lbl_fader_threshold_down, 0);
}

}  // namespace
}  // namespace tessaro
