/*
 * Drives the control detail tab through its widgets on a core with 8 buttons and 8 faders. The
 * arrows and fields are checked to write into the selected button or fader record, and their
 * limits are checked. The fader slider is checked to set the patched DMX channel and to echo its
 * position as one MIDI message. Drag-and-drop and double-click are checked on the four action
 * fields. The tests also count side effects: DMX copies, MIDI messages and errors recorded by the
 * fixture's doubles, so a handler that runs twice shows up as a second message.
 */
#include "ui/control_detail_tab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include "dispatch/commands.h"
#include "dispatch/drag_drop.h"
#include "dispatch/editors.h"
#include "tests/ui_editors/ui_fixture.h"
#include "ui/action_drag.h"

namespace tessaro {
namespace {

using testing::ClickArrow;
using testing::CoreFixture;
using testing::DragAndDrop;
using testing::DragEnter;
using testing::Find;
using testing::ShortMessage;

class ControlDetailTabTest : public ::testing::Test {
  protected:
    // fx is declared before tab, so the core exists when the constructor body runs. tab is
    // destroyed first because members are destroyed in reverse order.
    ControlDetailTabTest() {
        fx.DefineButtons(8);
        fx.DefineFaders(8);
        tab = std::make_unique<ControlDetailTab>(*fx.core);
        tab->show();
    }
    template <typename T>
    T* W(const char* name) {
        return Find<T>(tab.get(), name);
    }
    // Lets a case name either a QLabel or a QLineEdit. A label of that name wins, and otherwise
    // the line edit's text is read.
    QString Text(const char* name) {
        if (auto* label = tab->findChild<QLabel*>(name)) return label->text();
        return W<QLineEdit>(name)->text();
    }

    CoreFixture fx;
    std::unique_ptr<ControlDetailTab> tab;
};

TEST_F(ControlDetailTabTest, IdAndThresholdArrowsStopAtTheirLimits) {
    struct Case {
        const char* updown;
        bool up;
        int clicks;
        const char* label;
        QString shown;
    };
    // The cases run in order on one tab, so each starts where the one before left off. Twelve
    // clicks up stop at button 8, the last one defined, and twelve down return to 1. Three clicks
    // up select fader 4. 130 clicks stop the up threshold at 127, and the down threshold stops at
    // 0.
    const Case cases[] = {
        {"updown_btn", true, 12, "lbl_button_id", "8"},
        {"updown_btn", false, 12, "lbl_button_id", "1"},
        {"updown_fader", true, 3, "lbl_fader_id", "4"},
        {"updown_fader_threshold_up", true, 130, "lbl_fader_threshold_up", "127"},
        {"updown_fader_threshold_down", false, 3, "lbl_fader_threshold_down", "0"},
    };
    for (const Case& c : cases) {
        ClickArrow(tab.get(), c.updown, c.up, c.clicks);
        EXPECT_EQ(Text(c.label), c.shown) << c.updown;
    }
    // The threshold arrows were clicked while fader 4 was selected, so their values land in
    // fader(1, 4).
    EXPECT_EQ(fx.core->state.selected_button, 1);
    EXPECT_EQ(fx.core->state.selected_fader, 4);
    EXPECT_EQ(fx.core->show.fader(1, 4).threshold_up, 127);
    EXPECT_EQ(fx.core->show.fader(1, 4).threshold_down, 0);
}

// 40 characters are typed, but the record keeps only the first 30.
TEST_F(ControlDetailTabTest, TypingA40CharacterCaptionStoresItsFirst30) {
    W<QLineEdit>("txt_btn_caption")->setFocus();
    QTest::keyClicks(W<QLineEdit>("txt_btn_caption"), QString(40, 'c'));
    EXPECT_EQ(fx.core->show.button(1, 1).caption.str(), std::string(30, 'c'));
    QTest::keyClicks(W<QLineEdit>("txt_fader_caption"), "Dimmer");
    EXPECT_EQ(fx.core->show.fader(1, 1).caption.str(), "Dimmer");
}

TEST_F(ControlDetailTabTest, SliderAtTheTopStores127AndSetsThePatchedChannel) {
    fx.core->show.fader(1, 1).dmxpatch = 10;
    auto* slider = W<QSlider>("TrackBar2");
    // The slider runs inverted: value 0 is the top and maps to position 127, which drives patched
    // channel 10 to 255. It gives one DMX copy and one MIDI echo carrying 127.
    slider->setValue(0);  // the top
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 127);
    EXPECT_EQ(fx.core->state.dmxLevel(10), 255);
    EXPECT_EQ(fx.windows.copies.size(), 1u);
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 81, 127}}));
}

// The slider's groove is filled from the bottom up to the handle: full at position 127,
// empty at 0, so the operator reads the level the right way up.
TEST_F(ControlDetailTabTest, TheSliderFillRisesWithTheFaderPosition) {
    auto* slider = W<QSlider>("TrackBar2");
    // A pure red highlight makes the filled groove easy to tell from the rest of the slider when
    // sampled.
    QPalette palette = slider->palette();
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    slider->setPalette(palette);
    // Sets the position, refreshes the tab, then samples the pixel at mid-width and at
    // height_share of the height, where 0 is the top. It reports whether that pixel is the red
    // fill.
    const auto filled_at = [&](int position, double height_share) {
        fx.core->show.fader(1, 1).position = position;
        ShowFaderDetails(*fx.core);
        const QImage image = slider->grab().toImage();
        const QColor c =
            image.pixelColor(image.width() / 2, static_cast<int>(image.height() * height_share));
        return c.red() > 150 && c.green() < 80 && c.blue() < 80;
    };
    EXPECT_TRUE(filled_at(127, 0.85)) << "full level: the bottom is filled";
    EXPECT_TRUE(filled_at(127, 0.5));
    EXPECT_FALSE(filled_at(0, 0.15)) << "level 0: the top is empty";
    EXPECT_FALSE(filled_at(0, 0.5));
    // Position 96 puts the handle about three quarters of the way up. A point 60% down lies below
    // the handle and one 10% down lies above it.
    EXPECT_TRUE(filled_at(96, 0.6)) << "three quarters up: filled below the handle";
    EXPECT_FALSE(filled_at(96, 0.1)) << "three quarters up: empty above the handle";
}

// Before any show is loaded every fader record holds both thresholds at 1.
TEST(ControlDetailTabStart, ThresholdsShowWhatTheRecordsHoldBeforeAnyShowIsLoaded) {
    // A plain test with no defined faders, so the record still holds its starting values. One
    // click down takes threshold 1 to 0.
    CoreFixture fx;
    ControlDetailTab tab(*fx.core);
    ASSERT_EQ(fx.core->show.fader(1, 1).threshold_up, 1);
    EXPECT_EQ(Find<QLabel>(&tab, "lbl_fader_threshold_up")->text(), "1");
    EXPECT_EQ(Find<QLabel>(&tab, "lbl_fader_threshold_down")->text(), "1");
    ClickArrow(&tab, "updown_fader_threshold_up", false);
    EXPECT_EQ(fx.core->show.fader(1, 1).threshold_up, 0);
    EXPECT_EQ(Find<QLabel>(&tab, "lbl_fader_threshold_up")->text(), "0");
}

TEST_F(ControlDetailTabTest, ShowingTheCoreRunsEachHandlerOnceOnly) {
    TFaderRec& fader = fx.core->show.fader(1, 1);
    fader.position = 100;
    fader.dmxpatch = 3;
    fader.caption.assign("Front");
    fx.core->show.button(1, 1).glow = 1;
    // Position 100 sets the slider to 127 - 100 = 27. The slider and the glow box each send one
    // message, and only the fader details produce a DMX copy.
    ShowFaderDetails(*fx.core);
    ShowButtonDetails(*fx.core);
    // The slider moved and the glow box changed: one echo and one light, one DMX record.
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 81, 100}, {176, 73, 127}}));
    EXPECT_EQ(fx.windows.copies.size(), 1u);
    EXPECT_EQ(W<QSlider>("TrackBar2")->value(), 27);
    EXPECT_EQ(Text("txt_fader_caption"), "Front");
    EXPECT_TRUE(W<QCheckBox>("check_btn_glow")->isChecked());
}

TEST_F(ControlDetailTabTest, IgnorePageBoxesAreEnabledOnPageOneOnly) {
    // The ignore-page boxes are disabled on any page but 1. Back on page 1, clicks write 1 into
    // the fader record.
    SetPage(*fx.core, 2);
    EXPECT_FALSE(W<QCheckBox>("check_btn_ignorepage")->isEnabled());
    EXPECT_FALSE(W<QCheckBox>("check_fader_ignorepage")->isEnabled());
    SetPage(*fx.core, 1);
    EXPECT_TRUE(W<QCheckBox>("check_btn_ignorepage")->isEnabled());
    QTest::mouseClick(W<QCheckBox>("check_fader_ignorepage"), Qt::LeftButton);
    EXPECT_EQ(fx.core->show.fader(1, 1).ignorepage, 1);
    QTest::mouseClick(W<QCheckBox>("check_fader_ignoreflash"), Qt::LeftButton);
    EXPECT_EQ(fx.core->show.fader(1, 1).ignoreflash, 1);
}

TEST_F(ControlDetailTabTest, GlowClickSendsTheLightOnce) {
    // The glow click stores 1 and sends exactly one light message, carrying 127.
    QTest::mouseClick(W<QCheckBox>("check_btn_glow"), Qt::LeftButton);
    EXPECT_EQ(fx.core->show.button(1, 1).glow, 1);
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 73, 127}}));
}

TEST_F(ControlDetailTabTest, JumpButtonsHoldJumpModeWhilePressed) {
    auto* jump = W<QWidget>("btn_fader_jump");
    // Jump mode holds only while the button is down. The fader's stored position is still 0, so
    // the release sends 0.
    QTest::mousePress(jump, Qt::LeftButton);
    EXPECT_TRUE(fx.core->state.fader_jump);
    QTest::mouseRelease(jump, Qt::LeftButton);
    EXPECT_FALSE(fx.core->state.fader_jump);
    // The release moves the controller's fader back to the stored position.
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 81, 0}}));
    QTest::mousePress(W<QWidget>("btn_btn_jump"), Qt::LeftButton);
    EXPECT_TRUE(fx.core->state.button_jump);
    QTest::mouseRelease(W<QWidget>("btn_btn_jump"), Qt::LeftButton);
    EXPECT_FALSE(fx.core->state.button_jump);
}

TEST_F(ControlDetailTabTest, PatchArrowsStayWithin0And512AndResendNoLevel) {
    // A click down from 0 stays at 0. Three clicks up from 510 stop at 512, and one click down
    // then gives 511. The patch arrows send neither DMX copies nor MIDI.
    ClickArrow(tab.get(), "updown_fader_dmxpatch", false);
    EXPECT_EQ(Text("lbl_fader_dmxpatch"), "0");
    fx.core->show.fader(1, 1).dmxpatch = 510;
    ClickArrow(tab.get(), "updown_fader_dmxpatch", true, 3);
    EXPECT_EQ(fx.core->show.fader(1, 1).dmxpatch, 512);
    EXPECT_EQ(Text("lbl_fader_dmxpatch"), "512");
    ClickArrow(tab.get(), "updown_fader_dmxpatch", false);
    EXPECT_EQ(Text("lbl_fader_dmxpatch"), "511");
    EXPECT_TRUE(fx.windows.copies.empty());
    EXPECT_TRUE(fx.midi.sent.empty());
}

TEST_F(ControlDetailTabTest, TheFourFieldsTakeOurDragsFromEditsAndListsOnly) {
    // Each action field is read-only and takes only action data from an edit field or a list.
    // Plain text is refused, and so is the action mime type when its source is "button".
    for (const char* field : {"txt_btn_press_action", "txt_btn_release_action",
                              "txt_fader_action_up", "txt_fader_action_down"}) {
        auto* target = W<QLineEdit>(field);
        EXPECT_TRUE(target->isReadOnly()) << field;
        std::unique_ptr<QMimeData> from_edit(MakeActionMime(DragSourceKind::EditField));
        std::unique_ptr<QMimeData> from_list(MakeActionMime(DragSourceKind::List));
        QMimeData plain;
        plain.setText("Page +");
        QMimeData unknown_source;
        unknown_source.setData(kActionMimeType, "button");
        EXPECT_TRUE(DragEnter(target, from_edit.get())) << field;
        EXPECT_TRUE(DragEnter(target, from_list.get())) << field;
        EXPECT_FALSE(DragEnter(target, &plain)) << field;
        EXPECT_FALSE(DragEnter(target, &unknown_source)) << field;
    }
}

// The decision rests on the target widget's type. A line edit and a table widget accept, a push
// button refuses, and a null mime is refused.
TEST(ActionDrag, AKnownSourceMustBeAnEditFieldOrAList) {
    std::unique_ptr<QMimeData> mime(MakeActionMime(DragSourceKind::EditField));
    QLineEdit edit;
    QTableWidget list;
    QPushButton button;
    EXPECT_TRUE(AcceptsActionDrag(mime.get(), &edit));
    EXPECT_TRUE(AcceptsActionDrag(mime.get(), &list));
    EXPECT_FALSE(AcceptsActionDrag(mime.get(), &button));
    EXPECT_FALSE(AcceptsActionDrag(nullptr, &edit));
}

TEST_F(ControlDetailTabTest, DropsFillTheSelectedControlsAndDoubleClicksClear) {
    // Two clicks up select button 3. The list row's drag start is recorded in the core before the
    // drop.
    ClickArrow(tab.get(), "updown_btn", true, 2);  // button 3
    DragStartLjRow(*fx.core, "seq", "0007", "Intro");
    std::unique_ptr<QMimeData> mime(MakeActionMime(DragSourceKind::List));
    // A drop on the release field fills both halves of button 3: the press gets "on" and the
    // release gets "off". The row's name becomes the caption and glow is set.
    ASSERT_TRUE(DragAndDrop(W<QLineEdit>("txt_btn_release_action"), mime.get()));
    const TButtonRec& button = fx.core->show.button(1, 3);
    EXPECT_EQ(button.press_action.state.str(), "on");
    EXPECT_EQ(button.release_action.state.str(), "off");
    EXPECT_EQ(Text("txt_btn_press_action"), "Intro");
    EXPECT_EQ(Text("txt_btn_release_action"), "Intro");
    EXPECT_EQ(Text("txt_btn_caption"), "Intro");
    EXPECT_TRUE(W<QCheckBox>("check_btn_glow")->isChecked());

    // A double click on one field clears both actions, the caption and glow.
    QTest::mouseDClick(W<QLineEdit>("txt_btn_press_action"), Qt::LeftButton);
    EXPECT_TRUE(button.press_action.kind.empty());
    EXPECT_TRUE(button.release_action.kind.empty());
    EXPECT_EQ(Text("txt_btn_release_action"), "");
    EXPECT_EQ(Text("txt_btn_caption"), "");
    EXPECT_FALSE(W<QCheckBox>("check_btn_glow")->isChecked());

    // The same mime is used again. What gets stored comes from the most recent drag start, here
    // cue 0042.
    DragStartLjRow(*fx.core, "cue", "0042", "Blue");
    ASSERT_TRUE(DragAndDrop(W<QLineEdit>("txt_fader_action_down"), mime.get()));
    EXPECT_EQ(fx.core->show.fader(1, 1).action_down.number.str(), "0042");
    EXPECT_EQ(Text("txt_fader_action_down"), "Blue");
    QTest::mouseDClick(W<QLineEdit>("txt_fader_action_down"), Qt::LeftButton);
    EXPECT_TRUE(fx.core->show.fader(1, 1).action_down.kind.empty());
    EXPECT_EQ(Text("txt_fader_action_down"), "");
}

TEST_F(ControlDetailTabTest, AFailingLightIsReportedAndTheEditorStaysInStep) {
    // Makes every MIDI send fail. The click's error is recorded once, and the checkbox must match
    // the editor's own stored glow state.
    fx.midi.fail_with = "MIDI output error";
    QTest::mouseClick(W<QCheckBox>("check_btn_glow"), Qt::LeftButton);
    EXPECT_EQ(fx.messages.errors, (std::vector<std::string>{"MIDI output error"}));
    EXPECT_EQ(W<QCheckBox>("check_btn_glow")->isChecked(), fx.core->button_editor.check_btn_glow);
}

}  // namespace
}  // namespace tessaro
