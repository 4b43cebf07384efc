/*
 * Drives the internal command list window next to a control detail tab on one core with 4 buttons
 * and 4 faders. It checks the page field's arrows and texts, and real drags from the window's
 * fields. It also checks drops onto the editor's action fields, which store page commands into the
 * selected button or fader.
 */
#include "ui/frm_internalcmd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "dispatch/commands.h"
#include "tests/ui_editors/ui_fixture.h"
#include "ui/action_drag.h"
#include "ui/control_detail_tab.h"

namespace tessaro {
namespace {

using testing::ClickArrow;
using testing::CoreFixture;
using testing::DragAndDrop;
using testing::Find;

class InternalCommandListTest : public ::testing::Test {
  protected:
    // window and editors are built in the initializer list from fx.core. That works only because
    // fx is declared first and so is constructed first.
    InternalCommandListTest() : window(*fx.core), editors(*fx.core) {
        fx.DefineButtons(4);
        fx.DefineFaders(4);
        window.show();
        editors.show();
    }
    // Press on the field and move past the drag distance: the field starts its drag.
    void DragFrom(const char* name) {
        // The move is 40 pixels down with the left button reported as held, which is past the drag
        // distance, so the field starts its drag on that event.
        auto* field = Find<QLineEdit>(&window, name);
        const QPoint at = field->rect().center();
        QTest::mousePress(field, Qt::LeftButton, {}, at);
        const QPoint to = at + QPoint(0, 40);
        QMouseEvent move(QEvent::MouseMove, to, field->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        QTest::mouseRelease(field, Qt::LeftButton, {}, to);
    }
    bool DropOn(const char* field) {
        // The mime built here carries only the source kind. What the drop stores comes from the
        // drag started in DragFrom.
        std::unique_ptr<QMimeData> mime(MakeActionMime(DragSourceKind::EditField));
        return DragAndDrop(Find<QLineEdit>(&editors, field), mime.get());
    }

    CoreFixture fx;
    Tfrm_internalcmd window;
    ControlDetailTab editors;
};

TEST_F(InternalCommandListTest, ThePageFieldFollowsItsArrowsWithin1To16) {
    auto* page = Find<QLineEdit>(&window, "txt_page");
    EXPECT_EQ(page->text(), "Page 1");
    // A click down from page 1 stays at 1, and 20 clicks up stop at 16.
    ClickArrow(&window, "UpDown_page", false);
    EXPECT_EQ(page->text(), "Page 1");
    ClickArrow(&window, "UpDown_page", true, 20);
    EXPECT_EQ(page->text(), "Page 16");
    EXPECT_TRUE(page->isReadOnly());
    EXPECT_EQ(Find<QLineEdit>(&window, "Edit1")->text(), "Page +");
    EXPECT_EQ(Find<QLineEdit>(&window, "Edit2")->text(), "Page -");
    EXPECT_EQ(window.windowTitle(), "Internal commandlist");
}

TEST_F(InternalCommandListTest, DraggingThePageFieldStoresAPageChange) {
    // Two clicks up give page 3. The drop stores an internal "pagechange" command with object "3"
    // and caption "Page 3".
    ClickArrow(&window, "UpDown_page", true, 2);
    DragFrom("txt_page");
    ASSERT_TRUE(DropOn("txt_btn_press_action"));
    const TActionRec& action = fx.core->show.button(1, 1).press_action;
    EXPECT_EQ(action.kind.str(), "intcmd");
    EXPECT_EQ(action.command.str(), "pagechange");
    EXPECT_EQ(action.object.str(), "3");
    EXPECT_EQ(action.caption.str(), "Page 3");
    EXPECT_EQ(Find<QLineEdit>(&editors, "txt_btn_press_action")->text(), "Page 3");
}

TEST_F(InternalCommandListTest, PagePlusAndMinusGoToTheSelectedFader) {
    // The Page + and Page - fields store "page+" and "page-" on the selected fader, fader 1. A
    // fader drop leaves the fader's caption empty.
    DragFrom("Edit1");
    ASSERT_TRUE(DropOn("txt_fader_action_up"));
    DragFrom("Edit2");
    ASSERT_TRUE(DropOn("txt_fader_action_down"));
    EXPECT_EQ(fx.core->show.fader(1, 1).action_up.command.str(), "page+");
    EXPECT_EQ(fx.core->show.fader(1, 1).action_down.command.str(), "page-");
    EXPECT_TRUE(fx.core->show.fader(1, 1).caption.empty());
    EXPECT_EQ(Find<QLineEdit>(&editors, "txt_fader_action_down")->text(), "Page -");
}

TEST_F(InternalCommandListTest, OkHides) {
    QTest::mouseClick(Find<QPushButton>(&window, "BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace tessaro
