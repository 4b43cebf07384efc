/*
 * Drives the fader patch tab and the DMX output window through their named widgets on a core
 * fixture. The first test numbers the tab's grid with the patch wizard, applies the grid into the
 * show's fader records, then checks that a refused value raises one error naming its cell. The
 * second sets one DMX level and refreshes the output grid by calling its timer handler directly.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "dispatch/commands.h"
#include "dmx/patch_grid.h"
#include "dmx/patch_wizard.h"
#include "tests/support/core_fixture.h"
#include "ui/dmx_output_window.h"
#include "ui/fader_patch_tab.h"
#include "ui/patch_wizard_window.h"

namespace tessaro {
namespace {

// Looks a widget up by object name. A missing widget adds a non-fatal failure that names it, and
// the test goes on with whatever findChild returned.
template <typename T>
T* Find(QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

TEST(PatchWindows, WizardNumbersTheTabsGridAndApplyStoresIt) {
    testing::CoreFixture fx;
    fx.DefineFaders(4);
    SetUpPatchGrid(*fx.core);
    PatchWizard wizard(*fx.core);
    Tfrm_patchwizard wizard_window(*fx.core, wizard);
    FaderPatchTab tab(*fx.core, &wizard_window);
    tab.show();

    // The grid has one row per defined fader (4 here) and one column per page (16). Headers read
    // "P: n" across the top and "F: n" down the side.
    auto* grid = Find<QTableWidget>(tab, "StringGrid1");
    ASSERT_EQ(grid->rowCount(), 4);
    ASSERT_EQ(grid->columnCount(), 16);
    EXPECT_EQ(grid->horizontalHeaderItem(15)->text(), "P: 16");
    EXPECT_EQ(grid->verticalHeaderItem(3)->text(), "F: 4");

    // The tab's button opens the wizard, and the wizard's fader count starts at the 4 defined
    // faders.
    QTest::mouseClick(Find<QPushButton>(tab, "SpeedButton1"), Qt::LeftButton);
    ASSERT_TRUE(wizard_window.isVisible());
    EXPECT_EQ(Find<QLineEdit>(wizard_window, "Edit2")->text(), "4");
    QLineEdit* start = Find<QLineEdit>(wizard_window, "Edit5");
    start->clear();
    QTest::keyClicks(start, "100");
    // The wizard numbers page by page from the start value, 4 faders to a page. Page 2, fader 4
    // gets 100 + (2-1)*4 + (4-1) = 107, in row 3, column 1.
    QTest::mouseClick(Find<QPushButton>(wizard_window, "BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(wizard_window.isVisible());
    EXPECT_EQ(grid->item(3, 1)->text(), "107") << "page 2, fader 4";

    // Row is the fader and column is the page, so cell (0, 0) goes to fader(1, 1).
    grid->item(0, 0)->setText("9");
    QTest::mouseClick(Find<QPushButton>(tab, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(fx.core->show.fader(1, 1).dmxpatch, 9);
    EXPECT_EQ(fx.core->show.fader(2, 4).dmxpatch, 107);

    // Cell (0, 3) is page 4, fader 1. The value 600 is refused with exactly one error that names
    // that cell.
    grid->item(0, 3)->setText("600");
    QTest::mouseClick(Find<QPushButton>(tab, "BitBtn1"), Qt::LeftButton);
    ASSERT_EQ(fx.messages.errors.size(), 1u);
    EXPECT_NE(fx.messages.errors[0].find("Page 4, fader 1"), std::string::npos);
}

TEST(PatchWindows, DmxOutputShowsChannel17InTheSecondRow) {
    testing::CoreFixture fx;
    Tfrm_dmxout window(*fx.core);
    // The output grid holds 16 channels to a row, so 512 channels fill 32 rows. Channel 17 is the
    // first cell of row 1, and channel 1 stays 0.
    SetDmxLevel(*fx.core, 17, 42);
    window.Timer1Timer();
    auto* grid = Find<QTableWidget>(window, "StringGrid1");
    EXPECT_EQ(grid->rowCount(), 32);
    EXPECT_EQ(grid->item(1, 0)->text(), "42");
    EXPECT_EQ(grid->item(0, 0)->text(), "0");
}

}  // namespace
}  // namespace tessaro
