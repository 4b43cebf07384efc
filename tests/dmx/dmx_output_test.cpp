/*
 * Checks the DMX output table of 32 rows of 16 channels. Channel c sits at row (c - 1) / 16 and
 * column (c - 1) % 16, so 17 is row 1 column 0 and 512 is row 31 column 15. A stored 254 is shown
 * as 255 and an unset channel as 0.
 */
#include "dmx/dmx_output.h"

#include <gtest/gtest.h>

#include "dispatch/commands.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

TEST(DmxOutputTest, ShowsSixteenChannelsPerRowFromTheStoredLevels) {
    testing::CoreFixture fx;
    SetDmxLevel(*fx.core, 1, 10);
    SetDmxLevel(*fx.core, 16, 11);
    SetDmxLevel(*fx.core, 17, 254);
    SetDmxLevel(*fx.core, 512, 12);
    const DmxOutputCells cells = DmxOutputText(*fx.core);
    EXPECT_EQ(cells[0][0], "10");
    EXPECT_EQ(cells[0][15], "11");
    EXPECT_EQ(cells[1][0], "255") << "channel 17 in the second row's first column";
    EXPECT_EQ(cells[31][15], "12");
    EXPECT_EQ(cells[1][1], "0");
}

}  // namespace
}  // namespace tessaro
