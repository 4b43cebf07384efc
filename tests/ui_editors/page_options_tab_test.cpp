/*
 * Drives the page options tab on a fresh core. Typing in a page's label field writes that page's
 * label, cut to 30 characters. The arrows move the current page within 1 to 16, and the active
 * page label follows them asynchronously. Filling the fields from the show's labels updates the
 * core's copy of the field texts too.
 */
#include "ui/page_options_tab.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "dispatch/commands.h"
#include "dispatch/page_labels.h"
#include "tests/support/qt_eventually.h"
#include "tests/ui_editors/ui_fixture.h"

namespace tessaro {
namespace {

using testing::ClickArrow;
using testing::CoreFixture;
using testing::Find;

TEST(PageOptionsTab, EachFieldStoresIntoItsOwnPageAtMost30Characters) {
    CoreFixture fx;
    PageOptionsTab tab(*fx.core);
    tab.show();
    for (int page : {1, 9, 10, 16}) {
        // Field names carry the page zero-padded to two digits, so page 9 is "txt_page_label_09".
        // Each page gets its own letter, so a write into the wrong page would show up.
        auto* field =
            Find<QLineEdit>(&tab, QString("txt_page_label_%1").arg(page, 2, 10, QChar('0')));
        QTest::keyClicks(field, QString(40, QChar('a' + page)));
        EXPECT_EQ(fx.core->show.page(page).label.str(), std::string(30, char('a' + page)));
    }
    // Page 2 was never typed into, so its label stays empty.
    EXPECT_TRUE(fx.core->show.page(2).label.empty());
    // "Active page" waits for the next page change.
    EXPECT_EQ(Find<QLabel>(&tab, "Label13")->text(), "Page  1 - No Name");
}

TEST(PageOptionsTab, ArrowsSwitchPagesWithin1To16) {
    CoreFixture fx;
    fx.core->show.page(2).label.assign("Verse");
    PageOptionsTab tab(*fx.core);
    tab.show();
    ClickArrow(&tab, "UpDown1", true);
    EXPECT_EQ(fx.core->state.current_page, 2);
    // The label is refreshed later than the page change, so the test waits for it instead of
    // reading it at once.
    EXPECT_EVENTUALLY_EQ(Find<QLabel>(&tab, "Label13")->text(), QString("P 2 - Verse"));
    // Twenty clicks up stop at 16, and twenty down stop at 1.
    ClickArrow(&tab, "UpDown1", true, 20);
    EXPECT_EQ(fx.core->state.current_page, 16);
    ClickArrow(&tab, "UpDown1", false, 20);
    EXPECT_EQ(fx.core->state.current_page, 1);
}

TEST(PageOptionsTab, FillingFromALoadedShowShowsTheLabelsWithoutTypingThemTwice) {
    CoreFixture fx;
    PageOptionsTab tab(*fx.core);
    fx.core->show.page(5).label.assign("Finale");
    // Fills the fields from the show. The core's list of field texts is zero-based, so page 5 is
    // index 4.
    ShowPageLabels(*fx.core);
    EXPECT_EQ(Find<QLineEdit>(&tab, "txt_page_label_05")->text(), "Finale");
    EXPECT_EQ(fx.core->page_label_fields[4], "Finale");
}

}  // namespace
}  // namespace tessaro
