/*
 * Tests the page label handlers. A typed label is kept whole in its page's field, at index page
 * minus 1, while the show's page label keeps at most 30 characters. Pages outside 1 to 16 are
 * ignored. The status text picks up a new label only on the next SetPage.
 */
#include "dispatch/page_labels.h"

#include <gtest/gtest.h>

#include "dispatch/commands.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;

TEST(PageLabels, AChangeStoresAtMost30CharactersIntoItsPageOnly) {
    CoreFixture fx;
    const std::string typed(40, 'L');
    PageLabelChanged(*fx.core, 12, typed);
    EXPECT_EQ(fx.core->show.page(12).label.str(), std::string(30, 'L'));
    EXPECT_EQ(fx.core->page_label_fields[11], typed);
    EXPECT_TRUE(fx.core->show.page(11).label.empty());
    EXPECT_TRUE(fx.core->show.page(13).label.empty());
    // "Active page" waits for the next SetPage.
    EXPECT_EQ(fx.core->status.Label13, "Page  1 - No Name");
    SetPage(*fx.core, 12);
    EXPECT_EQ(fx.core->status.Label13, "P 12 - " + std::string(30, 'L'));
}

TEST(PageLabels, FieldsOutsideTheSixteenPagesChangeNothing) {
    CoreFixture fx;
    const auto before = fx.core->page_label_fields;
    PageLabelChanged(*fx.core, 0, "x");
    PageLabelChanged(*fx.core, 17, "x");
    EXPECT_EQ(fx.core->page_label_fields, before);
}

// A 35-character label shows whole in field 16 but is written back to the show cut to 30. Short
// labels stay as they were, and filling the fields raises a single PageLabels notice.
TEST(PageLabels, FillingTheFieldsWritesLongLabelsBackCut) {
    CoreFixture fx;
    fx.core->show.page(1).label.assign("Intro");
    fx.core->show.page(16).label.assign(std::string(35, 'z'));  // capacity 35, editor 30
    int notices = 0;
    fx.core->notices.subscribe([&](Changed what) { notices += what == Changed::PageLabels; });
    ShowPageLabels(*fx.core);
    EXPECT_EQ(fx.core->page_label_fields[0], "Intro");
    EXPECT_EQ(fx.core->page_label_fields[15], std::string(35, 'z'));
    EXPECT_EQ(fx.core->show.page(16).label.str(), std::string(30, 'z'));
    EXPECT_EQ(fx.core->show.page(1).label.str(), "Intro");
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace tessaro
