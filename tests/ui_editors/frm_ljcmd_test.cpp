/*
 * Drives the LJ command list window over an LjCommandLists object, with no real LJ behind it. The
 * tests build raw list blocks byte by byte and hand them in as copy-data from the LJ window, then
 * replay the messages that were posted. The rows appear only after that replay. They check
 * sorting, record boundaries, the tab and column layout, and the drag data a selected row carries
 * into the core. They also check the request messages that Update sends back to LJ.
 */
#include "ui/frm_ljcmd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cstring>

#include "dispatch/commands.h"
#include "dispatch/drag_drop.h"
#include "tests/ui_editors/ui_fixture.h"
#include "ui/action_drag.h"
#include "ui/command_list_view.h"
#include "ui/control_detail_tab.h"

namespace tessaro {
namespace {

using testing::CoreFixture;
using testing::DragAndDrop;
using testing::Find;
using testing::SentMessage;

// Builds one zero-filled list record of kListEntrySize bytes. The number is copied in host byte
// order to offset 0, the name length goes at offset 8 and the name bytes start at offset 9.
void AppendListEntry(std::vector<std::uint8_t>& block, std::int32_t number, std::string_view name) {
    std::vector<std::uint8_t> r(ljlist::kListEntrySize, 0);
    std::memcpy(r.data(), &number, 4);
    r[8] = static_cast<std::uint8_t>(name.size());
    std::memcpy(r.data() + 9, name.data(), name.size());
    block.insert(block.end(), r.begin(), r.end());
}

// Builds one hotkey record of kHotkeyEntrySize bytes: the code at offset 0, the name length at
// offset 4 and the name from offset 5.
void AppendHotkey(std::vector<std::uint8_t>& block, std::uint32_t code, std::string_view name) {
    std::vector<std::uint8_t> r(ljlist::kHotkeyEntrySize, 0);
    std::memcpy(r.data(), &code, 4);
    r[4] = static_cast<std::uint8_t>(name.size());
    std::memcpy(r.data() + 5, name.data(), name.size());
    block.insert(block.end(), r.begin(), r.end());
}

class LjCommandListTest : public ::testing::Test {
  protected:
    LjCommandListTest() {
        fx.DefineButtons(4);
        fx.DefineFaders(4);
        // Registers the lists' window with the LJ double, so that requests name it as the reply
        // address.
        fx.lj.SetCommandListWindow(lists.window());  // as the program does
        window = std::make_unique<Tfrm_ljcmd>(*fx.core, lists);
        window->show();
    }
    // LJ sends a list; the rows follow when the posted message arrives.
    void Receive(std::uint32_t dwData, const std::vector<std::uint8_t>& block) {
        // The copy-data only stores the block. The rows follow when the posted messages are
        // handled. The queue is moved out and cleared before the replay, so the next call starts
        // empty.
        lists.OnCopyData(fx.windows.lj_window, {dwData, block});
        auto posted = std::move(fx.windows.posted);
        fx.windows.posted.clear();
        for (const SentMessage& p : posted) lists.OnPosted(p.msg, p.wParam, p.lParam);
    }
    QTableWidget* List(const char* name) { return Find<QTableWidget>(window.get(), name); }
    // Each pair is the number text from column 0 and the name from column 1.
    static std::vector<std::pair<QString, QString>> Rows(QTableWidget* list) {
        std::vector<std::pair<QString, QString>> rows;
        for (int r = 0; r < list->rowCount(); ++r)
            rows.emplace_back(list->item(r, 0)->text(), list->item(r, 1)->text());
        return rows;
    }
    // A real drag start: press on the row and move past the drag distance.
    void DragRow(QTableWidget* list, int row) {
        // The press lands on the centre of the row's name cell, so the view selects that row when
        // it starts the drag.
        const QPoint at = list->visualItemRect(list->item(row, 1)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        // The view goes into its dragging state on the first move and starts the drag on
        // a move past the drag distance.
        for (const QPoint step : {QPoint(2, 0), QPoint(40, 0)}) {
            QMouseEvent move(QEvent::MouseMove, at + step, list->viewport()->mapToGlobal(at + step),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &move);
        }
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at + QPoint(40, 0));
    }

    CoreFixture fx;
    // lists takes references into fx, so it must be declared after fx. window takes lists, so it
    // comes last.
    LjCommandLists lists{fx.core->notices, fx.windows};
    std::unique_ptr<Tfrm_ljcmd> window;
};

TEST_F(LjCommandListTest, ListsShowLjsAnswerSortedByNumberText) {
    std::vector<std::uint8_t> sequences;
    AppendListEntry(sequences, 12345, "Long");
    AppendListEntry(sequences, 7, "Intro");
    AppendListEntry(sequences, -5, "Odd");
    // Numbers show padded to four characters with zeros and are sorted as text. -5 becomes "00-5",
    // which sorts first because '-' comes before '0'. 12345 stays five wide.
    Receive(259, sequences);
    EXPECT_EQ(Rows(List("lvSequences")),
              (std::vector<std::pair<QString, QString>>{
                  {"00-5", "Odd"}, {"0007", "Intro"}, {"12345", "Long"}}));
    // The sequence block fills only the sequence list, and the cue list stays empty.
    EXPECT_EQ(List("lvCues")->rowCount(), 0);

    std::vector<std::uint8_t> hotkeys;
    AppendHotkey(hotkeys, 65578, "Strobe");
    AppendHotkey(hotkeys, 300, "Blackout");
    Receive(257, hotkeys);
    // Code 65578 shows as eight hex digits in parentheses, while 300 stays decimal.
    EXPECT_EQ(Rows(List("lv1")), (std::vector<std::pair<QString, QString>>{
                                     {"($0001002A)", "Strobe"}, {"300", "Blackout"}}));
}

TEST_F(LjCommandListTest, OnlyWholeRecordsBecomeRows) {
    // Both block sizes hold the two entries whole. Trailing bytes that do not make up a full
    // record add no row.
    for (std::size_t size : {78u, 80u}) {
        std::vector<std::uint8_t> block;
        AppendListEntry(block, 1, "One");
        AppendListEntry(block, 2, "Two");
        block.resize(size, 0);
        Receive(260, block);
        EXPECT_EQ(List("lvCues")->rowCount(), 2) << size;
    }
    std::vector<std::uint8_t> replacement;
    AppendListEntry(replacement, 9, "Nine");
    // A new block replaces the list's rows instead of adding to them.
    Receive(260, replacement);
    EXPECT_EQ(Rows(List("lvCues")), (std::vector<std::pair<QString, QString>>{{"0009", "Nine"}}));
}

TEST_F(LjCommandListTest, TheListsAreReadOnlyRowListsWithTheirColumns) {
    struct Case {
        const char* name;
        const char* tab;
        const char* first;
        const char* second;
    };
    const Case cases[] = {{"lvSequences", "Sequence", "Seq#", "SeqName"},
                          {"lvCues", "Cue", "Cue#", "CueName"},
                          {"lvCuelistlist", "Cuelist", "Cuelist#", "CueName"},
                          {"lvBGCues", "Background Cue", "BGCue#", "BGCueName"},
                          {"lv1", "Hotkeys", "FunctionCode", "Function Caption"}};
    auto* tabs = Find<QTabWidget>(window.get(), "PageControl1");
    ASSERT_EQ(tabs->count(), 5);
    // The sequence tab is current when the window opens.
    EXPECT_EQ(tabs->currentWidget(), List("lvSequences"));
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        QTableWidget* list = List(c.name);
        EXPECT_EQ(tabs->tabText(i), c.tab);
        EXPECT_EQ(list->horizontalHeaderItem(0)->text(), c.first);
        EXPECT_EQ(list->horizontalHeaderItem(1)->text(), c.second);
        EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(list->showGrid());
    }
    EXPECT_EQ(window->windowTitle(), "LJ commandlist");
}

TEST_F(LjCommandListTest, ADraggedHexHotkeyCarriesItsCodeInDecimal) {
    std::vector<std::uint8_t> hotkeys;
    AppendHotkey(hotkeys, 300, "Blackout");
    AppendHotkey(hotkeys, 65578, std::string(35, 'S'));
    Receive(257, hotkeys);
    // Tab 4 is the hotkey list, which has to be visible before a drag can start on it.
    Find<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(4);
    List("lv1")->selectRow(1);
    DragRow(List("lv1"), 1);
    const TActionRec& drag = fx.core->state.drag_action;
    EXPECT_EQ(drag.kind.str(), "lj");
    EXPECT_EQ(drag.command.str(), "execcmd");
    EXPECT_EQ(drag.object.str(), "hotkey");
    // The drag carries the code in decimal, although the row shows it in hex, and the 35-character
    // name is cut to 30.
    EXPECT_EQ(drag.number.str(), "65578");
    EXPECT_EQ(drag.caption.str(), std::string(30, 'S'));
}

TEST_F(LjCommandListTest, ASequenceDraggedOntoAButtonFieldFillsBothHalves) {
    std::vector<std::uint8_t> sequences;
    AppendListEntry(sequences, 7, "Intro");
    AppendListEntry(sequences, 12, "Verse");
    Receive(259, sequences);
    ControlDetailTab editors(*fx.core);
    editors.show();
    SetPage(*fx.core, 1);

    // The lists are CommandListView instances, which the cast relies on.
    auto* list = static_cast<CommandListView*>(List("lvSequences"));
    list->selectRow(0);
    DragRow(list, 0);
    // The drop itself, as the toolkit delivers it, with the data of a list's drag.
    std::unique_ptr<QMimeData> mime(MakeActionMime(DragSourceKind::List));
    // The drop on the release field fills both halves of button 1. The press gets sequence 0007
    // "on" and the release gets "off", and the caption and glow are set as well.
    ASSERT_TRUE(DragAndDrop(editors.findChild<QLineEdit*>("txt_btn_release_action"), mime.get()));
    const TButtonRec& button = fx.core->show.button(1, 1);
    EXPECT_EQ(button.press_action.number.str(), "0007");
    EXPECT_EQ(button.press_action.state.str(), "on");
    EXPECT_EQ(button.release_action.state.str(), "off");
    EXPECT_EQ(button.caption.str(), "Intro");
    EXPECT_EQ(button.glow, 1);
    EXPECT_EQ(editors.findChild<QLineEdit*>("txt_btn_press_action")->text(), "Intro");
}

TEST_F(LjCommandListTest, ADragWithoutASelectedRowCarriesNothing) {
    std::vector<std::uint8_t> cues;
    AppendListEntry(cues, 3, "Three");
    Receive(260, cues);
    // Leaves an earlier drag action in the core, so the test can show that an empty drag wipes it.
    DragStartLjRow(*fx.core, "seq", "0001", "Earlier");
    auto* list = static_cast<CommandListView*>(List("lvCues"));
    list->clearSelection();
    // With no row selected, the view returns no mime and clears the stored drag action.
    EXPECT_EQ(list->CreateDragMime(), nullptr);
    EXPECT_TRUE(fx.core->state.drag_action.kind.empty());
    EXPECT_TRUE(fx.core->state.drag_action.caption.empty());
}

TEST_F(LjCommandListTest, UpdateAsksLjAndCloseHides) {
    QTest::mouseClick(Find<QPushButton>(window.get(), "BitBtn2"), Qt::LeftButton);
    std::vector<std::int32_t> codes;
    // Every request goes to LJ as message 2624 with the lists' window as lParam, so the answers
    // come back to it. The list codes come in wParam, in the order checked below.
    for (const SentMessage& m : fx.ljMessages()) {
        EXPECT_EQ(m.msg, 2624u);
        EXPECT_EQ(m.lParam, static_cast<std::int32_t>(lists.window()));
        codes.push_back(m.wParam);
    }
    EXPECT_EQ(codes, (std::vector<std::int32_t>{263, 264, 265, 266, 261}));
    // Update is the default button.
    EXPECT_TRUE(Find<QPushButton>(window.get(), "BitBtn2")->isDefault());
    QTest::mouseClick(Find<QPushButton>(window.get(), "BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(LjCommandListTest, EnterInAListPressesUpdate) {
    List("lvSequences")->setFocus();
    // Return in a list reaches the default Update button, which sends the same five requests.
    QTest::keyClick(List("lvSequences"), Qt::Key_Return);
    EXPECT_EQ(fx.ljMessages().size(), 5u);
}

TEST_F(LjCommandListTest, ReleasedListsEmptyTheWindow) {
    std::vector<std::uint8_t> cues;
    AppendListEntry(cues, 3, "Three");
    Receive(260, cues);
    ASSERT_EQ(List("lvCues")->rowCount(), 1);
    // ReleaseAll empties the rows that are already showing.
    lists.ReleaseAll();
    EXPECT_EQ(List("lvCues")->rowCount(), 0);
}

}  // namespace
}  // namespace tessaro
