// The windows bind to the core: found by their names, they show what the core holds and
// hand the operator's input to it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <random>

#include "device/device_file.h"
#include "dispatch/commands.h"
#include "dispatch/midiunit.h"
#include "dmx/patch_grid.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "tests/support/qt_eventually.h"
#include "tests/support/recording_doubles.h"
#include "ui/elided_label.h"
#include "ui/qt_operator_messages.h"
#include "ui/tessaro_application.h"
#include "ui/tessaro_program.h"
#include "ui/tool_window_place.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

class Program : public ::testing::Test {
  protected:
    Program() {
        midi.AddInput("Surface");
        midi.AddOutput("Surface");
        fs::create_directories(dir);
    }
    ~Program() override {
        program.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(w)) delete w;
        }
        fs::remove_all(dir);
    }
    TessaroProgram& Start(const std::string& settings) {
        if (!settings.empty()) std::ofstream(dir / "Tessaro2_GeneralSetup.ini") << settings;
        program = std::make_unique<TessaroProgram>(
            ProgramServices{dir.string(), midi, ui, windows, messages}, shell);
        program->Show();
        return *program;
    }
    QString Text(const char* name) {
        return program->main_window().findChild<QLabel*>(name)->text();
    }
    QStringList Lines(const char* list) {
        QStringList lines;
        auto* widget = program->general_options().findChild<QListWidget*>(list);
        for (int i = 0; i < widget->count(); ++i) lines << widget->item(i)->text();
        return lines;
    }
    // Visible message boxes' texts.
    QStringList Boxes() {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                texts << box->text();
        }
        return texts;
    }

    fs::path dir =
        fs::temp_directory_path() / ("tessaro-ui-" + std::to_string(std::random_device()()));
    platform::VirtualMidiSystem midi;
    platform::QtUiThread ui;
    testing::RecordingWindowMessages windows;
    QtOperatorMessages messages;
    platform::RecordingShellOpen shell;
    std::unique_ptr<TessaroProgram> program;
};

TEST_F(Program, OnlyTheMainWindowIsShownWithItsStatusTextsAndMenus) {
    TessaroProgram& p = Start("");
    TForm1& form = p.main_window();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.windowTitle().startsWith("Tessaro V2.1"));
    EXPECT_EQ(Text("lbl_status"), "Status : Running");
    EXPECT_EQ(Text("lbl_midi_status"), "No connection");
    const ToolWindows& tools = p.tool_windows();
    for (QWidget* w : {tools.deviceedit, tools.generaloptions, tools.internalcmd, tools.ljcmd,
                       tools.dmxout, tools.patchwizard, tools.version_info, tools.about}) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
    auto* create = form.findChild<QAction*>("NewTessarofile1");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(), "New Tessaro file");
    EXPECT_FALSE(create->isEnabled());
    QStringList tabs;
    auto* area = form.findChild<QTabWidget*>("PageControl1");
    for (int i = 0; i < area->count(); ++i) tabs << area->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Control detail", "Page options", "Fader Patch"}));
    EXPECT_FALSE(form.findChild<QPushButton*>("btn_macrolist")->isEnabled());
}

TEST_F(Program, StatusPanelsShowOnlyWithTheStatusBarSetting) {
    TessaroProgram& p = Start("");
    TForm1& form = p.main_window();
    auto* panel = form.findChild<QWidget*>("pnl_midi_status");
    const auto bottom_in_window = [&] {
        return panel->mapTo(&form, QPoint(0, panel->height())).y();
    };
    EXPECT_EQ(form.height(), 500);
    EXPECT_GE(panel->mapTo(&form, QPoint(0, 0)).y(), 500);

    Tfrm_generaloptions& options = p.general_options();
    form.GeneralOptions1Click();
    EXPECT_TRUE(options.isVisible());
    options.findChild<QCheckBox*>("check_setup_view_showstatus")->setChecked(true);
    QTest::mouseClick(options.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(form.height(), 588);
    EXPECT_LE(bottom_in_window(), 588);
}

// The font of the status panels, which steps down when the window's is too wide for them.
double PanelPointSize(const TForm1& form) {
    return form.findChild<QWidget*>("pnl_application_status")->font().pointSizeF();
}

// A typical page label of the operator fits, unless the desktop font is too wide for the
// window and the panels have stepped down to a smaller one: then it may be elided.
bool typical_page_label_fits(const TForm1& form) {
    return PanelPointSize(form) == form.font().pointSizeF();
}

// Every text that the status panels can show fits its label, in the font the window uses;
// the panels share the window's whole width.
void ExpectEveryStatusPanelTextFits(TForm1& form) {
    const auto fits = [](QLabel* label, const QString& text) {
        return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(text);
    };
    const QString big = "-2147483648";
    const std::vector<std::pair<const char*, QStringList>> fields{
        {"lbl_midi_status", {"Connected", "No connection", "No Device connected"}},
        {"lbl_midi_sent", {"255 - 255 - 255", "0 - 0 - 0"}},
        {"lbl_midi_received", {"255 - 255 - 255", "176 - 127 - 127"}},
        {"lbl_midi_translation", {"Button (128) = 127", "Fader (128) = 127"}},
        {"lbl_lj_status", {"Online", "Offline", "No answer", "Slow"}},
        {"lbl_ola_status", {"Off", "Connecting", "Online", "No olad", "No answer"}},
        {"lbl_lj_cmd",
         {"Cuelist : " + big, "Cue : " + big, "Seq on : " + big, "Seq off : " + big,
          "BGCue : " + big, "Hotkey down : " + big, "Hotkey up : " + big}},
        {"lbl_currentpage", typical_page_label_fits(form)
                                ? QStringList{"P 16 - ", "P 16 - Second act opening"}
                                : QStringList{"P 16 - "}},
    };
    for (const auto& [name, texts] : fields) {
        auto* label = form.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        for (const QString& text : texts) {
            EXPECT_TRUE(fits(label, text)) << name << " cuts \"" << text.toStdString() << "\"";
        }
    }
    // Texts with a count fit whole where the window has room for them (a desktop font of
    // ordinary width); else they are cut and shown whole in the tooltip.
    const bool counts_whole =
        form.findChild<QWidget*>("pnl_lj_status")->property("counts_whole").toBool();
#ifndef _WIN32
    EXPECT_TRUE(counts_whole) << "the desktop's font leaves no room for the counts";
#endif
    const std::vector<std::pair<const char*, QStringList>> counted{
        {"lbl_midi_status", {"Connected, 9999999 lost"}},
        {"lbl_lj_status", {"No answer, 99999 not delivered", "Slow, 99999 not delivered"}},
    };
    for (const auto& [name, texts] : counted) {
        auto* label = form.findChild<ElidedLabel*>(name);
        ASSERT_NE(label, nullptr) << name << " is not cut with its text in the tooltip";
        for (const QString& text : texts) {
            if (counts_whole) {
                EXPECT_TRUE(fits(label, text)) << name << " cuts \"" << text.toStdString() << "\"";
            } else {
                const QString shown = label->text();
                label->setText(text);
                EXPECT_TRUE(label->elided()) << name << " neither fits nor is cut";
                label->setText(shown);
            }
        }
    }
    const QStringList captions{"Midi Status:",       "Midi cmd sent:",
                               "Midi cmd received:", "Cmd translation:",
                               "LJ Status:",         "Last LJ cmd:",
                               "OLA Status:",        "Count of running macros:",
                               "Next called macro:", "Last Fader action:",
                               "Current page:"};
    for (const QString& caption : captions) {
        QLabel* found = nullptr;
        for (auto* label : form.findChildren<QLabel*>()) {
            if (label->text() == caption) found = label;
        }
        ASSERT_NE(found, nullptr) << caption.toStdString();
        EXPECT_TRUE(fits(found, caption)) << "caption cut: " << caption.toStdString();
    }
    const QWidget* midi = form.findChild<QWidget*>("pnl_midi_status");
    const QWidget* lj = form.findChild<QWidget*>("pnl_lj_status");
    const QWidget* application = form.findChild<QWidget*>("pnl_application_status");
    EXPECT_LT(midi->geometry().right(), lj->geometry().left());
    EXPECT_LT(lj->geometry().right(), application->geometry().left());
    EXPECT_EQ(application->mapTo(&form, QPoint(application->width(), 0)).x(), 780 - 8)
        << "the panels leave part of the window unused";
}

TEST_F(Program, EveryStatusPanelTextFitsItsLabel) {
    ExpectEveryStatusPanelTextFits(Start("[view]\nview_showstatus=1\n").main_window());
}

// A desktop whose font is wider than the fixed window allows (as Windows' own fonts can be):
// the panels' texts still fit, in a smaller font.
TEST_F(Program, EveryStatusPanelTextFitsItsLabelInAWideDesktopFont) {
    const QFont before = QApplication::font();
    QFont wide = before;
    wide.setPointSizeF(before.pointSizeF() * 1.3);
    QApplication::setFont(wide);
    TForm1& form = Start("[view]\nview_showstatus=1\n").main_window();
    EXPECT_LT(PanelPointSize(form), wide.pointSizeF())
        << "the panels keep a font too wide for the window";
    ExpectEveryStatusPanelTextFits(form);
    QApplication::setFont(before);
}

// The status panels stand whole inside the window, below the line the shorter window cuts
// off, every row of their texts inside their frames.
void ExpectTheStatusPanelsWhole(TForm1& form) {
    for (const char* name : {"pnl_midi_status", "pnl_lj_status", "pnl_application_status"}) {
        auto* panel = form.findChild<QFrame*>(name);
        ASSERT_NE(panel, nullptr) << name;
        const QRect in_window(panel->mapTo(&form, QPoint(0, 0)), panel->size());
        EXPECT_GE(in_window.top(), 500) << name << " shows in the shorter window";
        EXPECT_LE(in_window.bottom(), form.height() - 1) << name << " is cut by the window";
        for (auto* label : panel->findChildren<QLabel*>()) {
            EXPECT_GE(label->height(), label->sizeHint().height())
                << name << ": \"" << label->text().toStdString() << "\" is squeezed";
            EXPECT_TRUE(panel->contentsRect().contains(
                QRect(label->mapTo(panel, QPoint(0, 0)), label->size())))
                << name << ": \"" << label->text().toStdString() << "\" runs out of its frame";
        }
    }
}

// Where the desktop's menu bar ends up taller than it first said (its style applied once
// the window is on the screen, as under Wine), the panels still stand whole in the window.
TEST_F(Program, TheStatusPanelsStayWholeUnderAMenuBarTallerThanItFirstSaid) {
    TForm1& form = Start("[view]\nview_showstatus=1\n").main_window();
    const int first = form.menuBar()->height();
    form.menuBar()->setStyleSheet("QMenuBar { padding: 6px; }");
    EXPECT_EVENTUALLY_EQ(form.centralWidget()->y(), form.menuBar()->height());
    ASSERT_GT(form.menuBar()->height(), first);
    ExpectTheStatusPanelsWhole(form);
}

// A page label too long for its place is cut, and the tooltip shows the whole text; the
// neighbouring caption keeps its place.
TEST_F(Program, ALongPageLabelIsElidedWithTheWholeTextInItsTooltip) {
    TessaroProgram& p = Start("[view]\nview_showstatus=1\n");
    TForm1& form = p.main_window();
    auto* label = form.findChild<QLabel*>("lbl_currentpage");
    QLabel* caption = nullptr;
    for (auto* l : form.findChildren<QLabel*>()) {
        if (l->text() == "Current page:") caption = l;
    }
    ASSERT_NE(caption, nullptr);
    const QRect caption_before = caption->geometry();
    const QRect label_before = label->geometry();
    const auto tooltip = [&] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &help);
        return label->toolTip();
    };

    p.core().core.show.page(16).label.assign(std::string(30, 'W'));
    SetPage(p.core().core, 16);
    const QString whole = "P 16 - " + QString(30, 'W');
    EXPECT_EVENTUALLY_EQ(label->text(), whole);  // redrawn at the next display frame
    EXPECT_EQ(caption->geometry(), caption_before);
    EXPECT_EQ(label->geometry(), label_before);
    EXPECT_GT(label->fontMetrics().horizontalAdvance(whole), label->contentsRect().width());
    EXPECT_EQ(tooltip(), whole);

    p.core().core.show.page(2).label.assign("Intro");
    SetPage(p.core().core, 2);
    EXPECT_EVENTUALLY_EQ(label->text(), QString("P 2 - Intro"));
    EXPECT_EQ(tooltip(), QString()) << "a text that fits needs no tooltip";
}

// The command lists open beside the main window, never over its action fields, and each
// is wide enough for its caption.
TEST_F(Program, CommandListsOpenBesideTheMainWindow) {
    // A title bar's icon and its minimise, maximise and close buttons: four of 24 pixels.
    constexpr int kTitleBarRoom = 4 * 24;
    TessaroProgram& p = Start("");
    TForm1& form = p.main_window();
    const QRect screen = form.screen()->availableGeometry();
    ASSERT_GE(screen.width(), 1600) << "the tests' screen is 1920 pixels wide";
    form.move(200, 100);
    QTest::mouseClick(form.findChild<QPushButton*>("btn_ljcommandlist"), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton*>("btn_internalcommandlist"), Qt::LeftButton);
    const ToolWindows& tools = p.tool_windows();
    for (QWidget* tool : {tools.ljcmd, tools.internalcmd}) {
        const std::string name = tool->windowTitle().toStdString();
        ASSERT_TRUE(tool->isVisible()) << name;
        EXPECT_FALSE(tool->frameGeometry().intersects(form.frameGeometry())) << name;
        EXPECT_TRUE(screen.contains(tool->frameGeometry())) << name;
        QFont bold = tool->font();
        bold.setBold(true);
        EXPECT_GE(tool->width(),
                  QFontMetrics(bold).horizontalAdvance(tool->windowTitle()) + kTitleBarRoom)
            << name << " is too narrow for its caption";
    }
    EXPECT_FALSE(tools.ljcmd->frameGeometry().intersects(tools.internalcmd->frameGeometry()));

    // Moved by the operator, an open window stays where it is when opened again.
    tools.ljcmd->move(1500, 20);
    QTest::mouseClick(form.findChild<QPushButton*>("btn_ljcommandlist"), Qt::LeftButton);
    EXPECT_EQ(tools.ljcmd->pos(), QPoint(1500, 20));
}

TEST(ToolWindowPlace, RightThenLeftThenTheScreensEdge) {
    const QSize tool(300, 400);
    const QRect wide(0, 0, 1920, 1080);
    // Room on the right.
    EXPECT_EQ(BesideMainWindow(QRect(100, 50, 780, 600), tool, wide),
              QPoint(100 + 780 + kToolWindowGap, 50));
    // Beside the main window and another tool window standing at its right.
    EXPECT_EQ(BesideMainWindow(QRect(100, 50, 780 + 8 + 420, 600), tool, wide),
              QPoint(100 + 780 + 8 + 420 + kToolWindowGap, 50));
    // The main window at the right edge: the left side.
    EXPECT_EQ(BesideMainWindow(QRect(1100, 50, 780, 600), tool, wide),
              QPoint(1100 - kToolWindowGap - 300, 50));
    // No room on either side: at the screen's right edge, on the screen.
    EXPECT_EQ(BesideMainWindow(QRect(100, 50, 780, 600), tool, QRect(0, 0, 1024, 768)),
              QPoint(1024 - 300, 50));
    // Never below the screen's bottom.
    EXPECT_EQ(BesideMainWindow(QRect(0, 600, 780, 400), tool, QRect(0, 0, 1920, 800)),
              QPoint(780 + kToolWindowGap, 400));
}

TEST_F(Program, AConfiguredDeviceConnectsAndReceivedMessagesReachTheStatusPanel) {
    Start("[midi]\ndevice=Surface\n[view]\nview_showstatus=1\n");
    EXPECT_EQ(Text("lbl_midi_status"), "Connected");
    EXPECT_EQ(program->main_window().height(), 588);
    midi.Send(0, 176 | 7 << 8 | 100 << 16);
    EXPECT_EVENTUALLY_EQ(Text("lbl_midi_received"), QString("176 - 7 - 100"));
    EXPECT_EVENTUALLY_EQ(Lines("ListBox1"), QStringList{"176 - 7 - 100"});
}

// Notices only mark the views: a burst of events within one frame costs one redraw of the
// status texts, which then shows the last event, and the history lists every event the
// core's history holds, oldest first, across frames.
TEST_F(Program, ManyNoticesInOneFrameRedrawOnceWithTheLatestTextAndTheHistoryKeepsEveryEvent) {
    TessaroProgram& p = Start("[midi]\ndevice=Surface\n");
    Core& core = p.core().core;
    core.device.faders.count = 2;
    core.device.fader(1) = {176, 81, {}};
    const FrameRedraw& texts = p.main_window().status_redraw();
    const FrameRedraw& histories = p.general_options().history_redraw();
    EXPECT_EVENTUALLY_TRUE(!texts.Marked() && !histories.Marked());
    const int texts_before = texts.Redraws(), histories_before = histories.Redraws();
    const QString shown_before = Text("lbl_midi_received");

    QStringList expected;
    const auto events = [&](int from, int to) {
        for (int v = from; v < to; ++v) {
            HandleMidiEvent(core, 176, 81, static_cast<std::uint8_t>(v));
            expected << QString("176 - 81 - %1").arg(v);
        }
    };
    events(0, 10);
    EXPECT_EQ(Text("lbl_midi_received"), shown_before);  // not yet: the frame has not come
    EXPECT_EVENTUALLY_EQ(Text("lbl_midi_received"), QString("176 - 81 - 9"));
    EXPECT_EQ(Text("lbl_midi_translation"), "Fader (1) = 9");
    EXPECT_EQ(texts.Redraws(), texts_before + 1);
    EXPECT_EVENTUALLY_EQ(Lines("ListBox1"), expected);
    EXPECT_EQ(histories.Redraws(), histories_before + 1);

    events(10, 45);  // more than the history keeps, in one frame
    EXPECT_EVENTUALLY_EQ(Text("lbl_midi_received"), QString("176 - 81 - 44"));
    EXPECT_EQ(texts.Redraws(), texts_before + 2);
    EXPECT_EVENTUALLY_EQ(Lines("ListBox1"), expected.mid(expected.size() - 29));
    EXPECT_EQ(histories.Redraws(), histories_before + 2);

    events(45, 48);  // a few: appended below the ones shown, the oldest drop off the top
    EXPECT_EVENTUALLY_EQ(Lines("ListBox1"), expected.mid(expected.size() - 29));
    EXPECT_EQ(Text("lbl_midi_received"), "176 - 81 - 47");
}

TEST_F(Program, SendAddsTheMessageToTheOutputHistoryWhileConnected) {
    TessaroProgram& p = Start("[midi]\ndevice=Surface\n");
    Tfrm_generaloptions& options = p.general_options();
    p.main_window().GeneralOptions1Click();
    EXPECT_EQ(options.findChild<QLineEdit*>("edit_midi_send_1")->text(), "176");
    QTest::mouseClick(options.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    EXPECT_EVENTUALLY_EQ(Lines("ListBox2"), QStringList{"176 - 83 - 64"});
    EXPECT_EVENTUALLY_EQ(Text("lbl_midi_sent"), QString("176 - 83 - 64"));
    EXPECT_EQ(midi.SentShort(0), std::vector<std::uint32_t>{176u | 83u << 8 | 64u << 16});
}

TEST_F(Program, SendWithoutConnectionAddsNothingAndABadNumberIsShownInAnErrorBox) {
    TessaroProgram& p = Start("");
    Tfrm_generaloptions& options = p.general_options();
    p.main_window().GeneralOptions1Click();
    QTest::mouseClick(options.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    EXPECT_TRUE(Lines("ListBox2").isEmpty());
    options.findChild<QLineEdit*>("edit_midi_send_2")->setText("8x");
    QTest::mouseClick(options.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList{"'8x' is not a valid integer value"});
    EXPECT_TRUE(p.main_window().isEnabled());  // the box is not modal
}

TEST_F(Program, TheKeptAndShownOnlyBoxesCannotBeChanged) {
    TessaroProgram& p = Start("[lj]\nauto_update=0\n");
    p.main_window().GeneralOptions1Click();
    Tfrm_generaloptions& options = p.general_options();
    for (const char* name :
         {"check_setup_startup_restorefader", "check_setup_startup_restorewindows",
          "check_setup_lj_hotkey", "check_setup_lj_autoupdate", "check_setup_lj_dmxin"}) {
        EXPECT_FALSE(options.findChild<QCheckBox*>(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(options.findChild<QCheckBox*>("check_setup_lj_autoupdate")->isChecked());
    EXPECT_TRUE(options.findChild<QCheckBox*>("check_setup_lj_dmxin")->isChecked());
    EXPECT_TRUE(options.findChild<QCheckBox*>("check_setup_exit_autosave")->isEnabled());
}

TEST_F(Program, TheTabAreaSlidesInAndTheStartTimerLoadsTheDeviceFile) {
    TessaroProgram& p = Start("");
    auto* area = p.main_window().findChild<QTabWidget*>("PageControl1");
    EXPECT_LT(area->y(), 0);
    EXPECT_EVENTUALLY_EQ(area->y(), 50);
    EXPECT_EVENTUALLY_EQ(Boxes(), QStringList{"Could not find Device Filename"});
}

TEST_F(Program, ClosingResetsTheControllerButExitDoesNot) {
    const struct {
        const char* name;
        bool exit_first;
        std::size_t resets;
    } cases[] = {{"closing", false, 3}, {"Exit", true, 0}};
    for (const auto& c : cases) {
        TessaroProgram& p = Start("[midi]\ndevice=Surface\n");
        TDeviceDef& device = p.core().core.device;
        device.faders.count = 3;
        device.fader(1) = {176, 81, {}};
        device.fader(2) = {176, 82, {}};
        device.buttons.count = 2;
        device.button(1) = {144, 5, {}};
        const std::size_t before = midi.SentShort(0).size();
        if (c.exit_first) p.main_window().Exit1Click();
        EXPECT_TRUE(p.main_window().close()) << c.name;
        EXPECT_EQ(midi.SentShort(0).size() - before, c.resets) << c.name;
        program.reset();
    }
}

// However the program ends, the command list window tells LJ that its five lists are
// released, then lets go of them.
TEST_F(Program, AtTheEndLjIsToldItsListsAreReleased) {
    for (const bool exit_first : {false, true}) {
        windows.messages.clear();
        windows.lj_window = 9;
        TessaroProgram& p = Start("");
        p.core().core.state.lj_window = 9;  // as the look-up tick finds it
        const WindowHandle list_window = p.core().lj_lists.window();
        ASSERT_NE(list_window, 0);
        if (exit_first) p.main_window().Exit1Click();
        EXPECT_TRUE(p.main_window().close());
        EXPECT_TRUE(windows.messages.empty()) << "nothing before the window goes";
        program.reset();
        std::vector<testing::SentMessage> releases;
        for (std::int32_t code : {310, 311, 312, 313, 314})
            releases.push_back({9, 2624, code, static_cast<std::int32_t>(list_window)});
        EXPECT_EQ(windows.messages, releases) << (exit_first ? "Exit" : "closing");
    }
}

// A device definition that grows after the last show load gives the patch grid its new
// rows at once, and "Apply Patch" stores them.
TEST_F(Program, ThePatchGridFollowsTheDeviceDefinition) {
    TessaroProgram& p = Start("");
    const auto define_faders = [&](int n) {
        TDeviceDef def{};
        def.faders.count = n + 1;
        for (int f = 1; f <= n; ++f) def.fader(f) = {176, 80 + f, {}};
        const DeviceImage image = BuildDeviceImage(def);
        p.core().device_editor.LoadDeviceImage(image, "surface.tsd");
    };
    define_faders(2);
    SetUpPatchGrid(p.core().core);  // as a show load does
    define_faders(4);
    auto* grid = p.main_window().findChild<QTableWidget*>("StringGrid1");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->verticalHeaderItem(3)->text(), "F: 4");
    grid->item(3, 6)->setText("321");
    QTest::mouseClick(
        p.main_window().findChild<QWidget*>("FaderPatchTab")->findChild<QPushButton*>("BitBtn1"),
        Qt::LeftButton);
    EXPECT_EQ(p.core().core.show.fader(7, 4).dmxpatch, 321);
    define_faders(1);
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_F(Program, ClosingSendsZeroToFadersThenButtons) {
    TessaroProgram& p = Start("[midi]\ndevice=Surface\n");
    TDeviceDef& device = p.core().core.device;
    device.faders.count = 3;
    device.fader(1) = {176, 81, {}};
    device.fader(2) = {176, 82, {}};
    device.buttons.count = 2;
    device.button(1) = {144, 5, {}};
    EXPECT_TRUE(p.main_window().close());
    EXPECT_EQ(midi.SentShort(0),
              (std::vector<std::uint32_t>{176u | 81u << 8, 176u | 82u << 8, 144u | 5u << 8}));
}

TEST_F(Program, AFailedAutosaveKeepsTheProgramOpenAndSaysWhy) {
    const std::string target = (dir / "missing" / "show.tss").string();
    TessaroProgram& p =
        Start("[onexit]\nautosave=1\nreset_device=0\n[startup]\nlast_tessarofile=" + target + "\n");
    EXPECT_FALSE(p.main_window().close());
    EXPECT_TRUE(p.main_window().isVisible());
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_TRUE(Boxes().front().contains("missing")) << Boxes().front().toStdString();
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", TESSARO_TEST_PLATFORM);
    tessaro::TessaroApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
