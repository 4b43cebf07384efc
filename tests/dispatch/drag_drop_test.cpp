/*
 * Tests dragging an action source and dropping it on one of the four action fields of the selected
 * button or fader. A drag starts with DragStartLjRow, which takes a kind, number and caption, or
 * with the page plus, page minus or page sources. DropOnActionField then fills the field on the
 * current page, pairs sequence and hotkey halves, sets captions and glow, and updates the editor
 * text and button light, while ClearActionField empties a field and, where needed, its partner.
 * The fixture defines four buttons and four faders, selects button 2 and fader 3, and starts on
 * page 1.
 */
#include "dispatch/drag_drop.h"

#include <gtest/gtest.h>

#include "dispatch/commands.h"
#include "dispatch/editors.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::Action;
using testing::CoreFixture;
using testing::ShortMessage;

class DragDropTest : public ::testing::Test {
  protected:
    DragDropTest() {
        fx.DefineButtons(4);
        fx.DefineFaders(4);
        fx.core->state.selected_button = 2;
        fx.core->state.selected_fader = 3;
        SetPage(*fx.core, 1);
        // Clearing sent messages leaves only what a drop or clear sends to the lights.
        fx.midi.sent.clear();
    }
    // The selected button and fader records on a given page; every drop below goes to one of
    // these.
    TButtonRec& Button(int page = 1) { return fx.core->show.button(page, 2); }
    TFaderRec& Fader(int page = 1) { return fx.core->show.fader(page, 3); }
    CoreFixture fx;
};

TEST_F(DragDropTest, SequenceOnAReleaseFieldFillsBothHalvesAndLights) {
    // A sequence fills both halves, press on and release off, with the same number and object even
    // when dropped on release; it also sets glow and lights button 2 with status 176, data1 74,
    // value 127.
    DragStartLjRow(*fx.core, "seq", "0007", "Intro");
    DropOnActionField(*fx.core, ActionField::ButtonRelease);
    EXPECT_EQ(Button().press_action.state.str(), "on");
    EXPECT_EQ(Button().release_action.state.str(), "off");
    EXPECT_EQ(Button().press_action.number.str(), "0007");
    EXPECT_EQ(Button().release_action.object.str(), "seq");
    EXPECT_EQ(Button().caption.str(), "Intro");
    EXPECT_EQ(Button().glow, 1);
    EXPECT_TRUE(fx.core->button_editor.check_btn_glow);
    EXPECT_EQ(fx.core->button_editor.txt_btn_press_action, "Intro");
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 74, 127}}));
}

TEST_F(DragDropTest, HotkeyOnAFaderDownFieldPairsPressAndRelease) {
    // A 35-character caption is cut to 30 when the drag starts.
    DragStartLjRow(*fx.core, "hotkey", "65578", std::string(35, 'h'));
    DropOnActionField(*fx.core, ActionField::FaderDown);
    EXPECT_EQ(Fader().action_up.state.str(), "press");
    EXPECT_EQ(Fader().action_down.state.str(), "release");
    EXPECT_EQ(Fader().action_down.number.str(), "65578");
    EXPECT_EQ(Fader().caption.str(), std::string(30, 'h'));  // cut when dragged
}

TEST_F(DragDropTest, PagePlusClearsASequencePartnerAndFillsAnEmptyCaption) {
    Button().release_action = Action("lj", "execcmd", "seq", "off", "5", "Intro");
    // A later drag replaces the earlier one.
    DragStartLjRow(*fx.core, "seq", "0012", "Stale");  // an earlier drag
    DragStartPagePlus(*fx.core);
    // Dropping a single action beside a sequence partner empties that partner's kind and caption
    // but leaves its other bytes.
    DropOnActionField(*fx.core, ActionField::ButtonPress);
    EXPECT_TRUE(Button().release_action.kind.empty());
    EXPECT_TRUE(Button().release_action.caption.empty());
    EXPECT_EQ(Button().release_action.number.str(), "5");  // other fields keep their bytes
    EXPECT_EQ(Button().press_action.command.str(), "page+");
    EXPECT_TRUE(Button().press_action.number.empty());
    EXPECT_TRUE(Button().press_action.object.empty());
    EXPECT_EQ(Button().caption.str(), "Page +");
}

TEST_F(DragDropTest, ASingleActionKeepsAnExistingButtonCaption) {
    Button().caption.assign("Mine");
    DragStartPageMinus(*fx.core);
    DropOnActionField(*fx.core, ActionField::ButtonPress);
    EXPECT_EQ(Button().caption.str(), "Mine");
}

TEST_F(DragDropTest, ACueOnAFaderGoesToTheSelectedFaderAndKeepsItsCaption) {
    // The fader's own caption stays empty; the caption shows only in the fader editor text, and
    // fader 2 is not touched.
    DragStartLjRow(*fx.core, "cue", "0042", "Blue");
    DropOnActionField(*fx.core, ActionField::FaderUp);
    EXPECT_EQ(Fader().action_up.object.str(), "cue");
    EXPECT_TRUE(Fader().caption.empty());
    EXPECT_TRUE(fx.core->show.fader(1, 2).action_up.kind.empty());
    EXPECT_EQ(fx.core->fader_editor.txt_fader_action_up, "Blue");
}

TEST_F(DragDropTest, ThePageFieldCarriesItsPageInObject) {
    PageSwitch page_switch;
    // Two steps from page 1 give page 3, which the drop carries as text in object.
    page_switch.Step(+1);
    page_switch.Step(+1);
    EXPECT_EQ(page_switch.txt_page, "Page 3");
    DragStartPage(*fx.core, page_switch.page);
    DropOnActionField(*fx.core, ActionField::ButtonPress);
    const TActionRec& a = Button().press_action;
    EXPECT_EQ(a.kind.str(), "intcmd");
    EXPECT_EQ(a.command.str(), "pagechange");
    EXPECT_EQ(a.object.str(), "3");
    EXPECT_EQ(a.caption.str(), "Page 3");
}

TEST_F(DragDropTest, ClearingASequenceClearsItsPartnerGlowAndCaption) {
    DragStartLjRow(*fx.core, "seq", "0007", "Intro");
    DropOnActionField(*fx.core, ActionField::ButtonPress);
    fx.midi.sent.clear();
    // Clearing one half of a sequence clears the other half, drops glow and caption, and sends the
    // light off with value 0.
    ClearActionField(*fx.core, ActionField::ButtonPress);
    EXPECT_TRUE(Button().press_action.kind.empty());
    EXPECT_TRUE(Button().release_action.kind.empty());
    EXPECT_EQ(Button().glow, 0);
    EXPECT_FALSE(fx.core->button_editor.check_btn_glow);
    EXPECT_TRUE(Button().caption.empty());
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 74, 0}}));
}

TEST_F(DragDropTest, ClearingACueBesidePageMinusKeepsGlowAndCaption) {
    DragStartLjRow(*fx.core, "cue", "1", "Cue one");
    DropOnActionField(*fx.core, ActionField::ButtonPress);
    DragStartPageMinus(*fx.core);
    DropOnActionField(*fx.core, ActionField::ButtonRelease);
    // The partner is a page- action, so the glow and caption from the cue remain.
    ClearActionField(*fx.core, ActionField::ButtonPress);
    EXPECT_TRUE(Button().press_action.kind.empty());
    EXPECT_EQ(Button().release_action.command.str(), "page-");
    EXPECT_EQ(Button().glow, 1);
    EXPECT_EQ(Button().caption.str(), "Cue one");
}

TEST_F(DragDropTest, ClearingAFaderActionWithAnEmptyPartnerEmptiesTheCaption) {
    Fader().caption.assign("Dimmer");
    DragStartLjRow(*fx.core, "cue", "1", "Cue one");
    DropOnActionField(*fx.core, ActionField::FaderDown);
    // The other fader field is empty, so clearing also removes the caption set before the drag.
    ClearActionField(*fx.core, ActionField::FaderDown);
    EXPECT_TRUE(Fader().action_down.kind.empty());
    EXPECT_TRUE(Fader().caption.empty());
}

TEST_F(DragDropTest, IgnorePageRoutesDropsAndClearsToPageOne) {
    // ignorepage on the page-1 record sends both the drop and the clear to page 1 while page 6 is
    // showing.
    Button(1).ignorepage = 1;
    SetPage(*fx.core, 6);
    DragStartLjRow(*fx.core, "cue", "9", "Nine");
    DropOnActionField(*fx.core, ActionField::ButtonPress);
    EXPECT_EQ(Button(1).press_action.number.str(), "9");
    EXPECT_TRUE(Button(6).press_action.kind.empty());
    ClearActionField(*fx.core, ActionField::ButtonPress);
    EXPECT_TRUE(Button(1).press_action.kind.empty());
}

TEST(PageSwitch, StaysWithin1And16) {
    PageSwitch page_switch;
    // Step clamps at both ends: -1 from page 1 stays on 1, and 20 steps up stop at 16.
    page_switch.Step(-1);
    EXPECT_EQ(page_switch.page, 1);
    for (int i = 0; i < 20; ++i) page_switch.Step(+1);
    EXPECT_EQ(page_switch.page, 16);
    EXPECT_EQ(page_switch.txt_page, "Page 16");
}

}  // namespace
}  // namespace tessaro
