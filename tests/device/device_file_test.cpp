/*
 * Checks the device file round trip: an editor built on the core fixture applies its grids and
 * writes a fixed-size image, and a load reads that image back into the core's device and rebuilds
 * the button and fader grids. Tests create files either through the editor or through the free
 * SaveDeviceFile. They then inspect raw bytes, compare whole TDeviceDef values byte for byte, and
 * check the error list or message box, the remembered path and the settings-save callback. A
 * parameterised suite feeds short, empty and out-of-range files and checks that a refused load
 * leaves the device, grid, next id and settings untouched.
 */
#include "device/device_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "device/device_editor.h"
#include "tests/device/temp_dir.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;
using testing::TempDir;

// Reads the whole file into bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next call reads them.
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
// Writes the four bytes of value in host byte order; offset + 4 must not pass bytes.size(), since
// operator[] is unchecked.
void PutInt(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(&bytes[offset], &value, 4);
}
// Compares every byte of the two definitions, so reserved bytes and slots past the counts must
// match too.
bool SameBytes(const TDeviceDef& a, const TDeviceDef& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct FileFixture : CoreFixture {
    FileFixture() {
        // Counts requests to save the settings file instead of writing one, so tests can check
        // that a load or save asked for it exactly once or not at all.
        editor.save_settings = [this] { ++settings_saved; };
    }
    DeviceEditor editor{*core};
    TempDir dir;
    int settings_saved = 0;

    // A file holding `buttons` buttons and `faders` faders with recognisable bytes.
    std::string MakeFile(const std::string& name, int buttons, int faders) {
        TDeviceDef def{};
        // A count holds the defined controls plus one: buttons = 5 stores 6, and a load then shows
        // five data rows under the header.
        def.buttons.count = buttons + 1;
        def.faders.count = faders + 1;
        // Fills all kControlCount slots, not only the counted ones, with data1 = i for buttons and
        // 200 + i for faders, so fader 128 shows 328; reserved[3] = i lets tests see that reserved
        // bytes survive.
        for (int i = 1; i <= kControlCount; ++i) {
            def.button(i) = {176, i, {}};
            def.fader(i) = {177, 200 + i, {}};
            def.button(i).reserved[3] = static_cast<std::uint8_t>(i);
        }
        const std::string path = dir.file(name);
        SaveDeviceFile(def, path);
        return path;
    }
};

// Layout in bytes: a header that starts with length 4 and "Test", the button count at 244, 40-byte
// button records from 248 (status, then data1), the fader count at 248 + 128 * 40 = 5368, and
// fader records from 5372 up to 5372 + 128 * 40 = 10492.
TEST(DeviceFileTest, SavedFileHasTheHeaderAndBothBlocksAtTheirOffsets) {
    FileFixture fx;
    // Two defined buttons are stored as count 3, and one fader as count 2.
    fx.DefineButtons(2, 176, 73);
    fx.DefineFaders(1, 185, 7);
    const std::string path = fx.dir.file("a.tsd");
    fx.editor.SaveDeviceFile(path);
    const auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 10492u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), std::string("\x04Test"));
    std::int32_t v;
    std::memcpy(&v, &bytes[244], 4);
    EXPECT_EQ(v, 3);
    std::memcpy(&v, &bytes[248 + 40 + 4], 4);  // button 2, data1
    EXPECT_EQ(v, 74);
    std::memcpy(&v, &bytes[5368], 4);
    EXPECT_EQ(v, 2);
    std::memcpy(&v, &bytes[5372], 4);  // fader 1, status
    EXPECT_EQ(v, 185);
}

TEST(DeviceFileTest, SaveThenLoadGivesTheSameBlocksAndRenumbersTheGrid) {
    FileFixture fx;
    for (int i = 0; i < 3; ++i) fx.editor.Button1Click();
    fx.editor.Button3Click();
    fx.editor.MoveRow(DeviceGrid::Buttons, 1, 3);
    fx.core->device.button(100) = {1, 2, {}};  // beyond the count, still stored
    const std::string path = fx.dir.file("show.tsd");
    // Applies the grids to core->device before writing, so saved is the applied definition, slot
    // 100 included.
    fx.editor.BitBtn4Click(path);
    ASSERT_TRUE(fx.messages.errors.empty());
    const TDeviceDef saved = fx.core->device;

    DeviceEditor other(*fx.core);
    // Cleared so that SameBytes can only pass if the load wrote every byte.
    fx.core->device = {};
    ASSERT_TRUE(other.LoadDeviceFile(path));
    EXPECT_TRUE(SameBytes(fx.core->device, saved));
    // Ids follow row order after loading, so the row moved from 1 to 3 is numbered 3 and still
    // shows data1 73.
    EXPECT_EQ(other.StringGrid1.cell(0, 1), "1");
    EXPECT_EQ(other.StringGrid1.cell(0, 3), "3");
    EXPECT_EQ(other.StringGrid1.cell(2, 3), "73");
    // The next id is the defined count + 1: three buttons give 4, and one fader gives "2" with one
    // data row under the header.
    EXPECT_EQ(other.next_button_id, 4);
    EXPECT_EQ(other.lbl_add_fader_id, "2");
    EXPECT_EQ(other.StringGrid2.rowCount(), 2);

    const std::string again = fx.dir.file("again.tsd");
    other.SaveDeviceFile(again);
    // Saving the loaded definition again must reproduce the file byte for byte.
    EXPECT_EQ(ReadAll(again), ReadAll(path));
}

TEST(DeviceFileTest, SaveRemembersThePathCutTo120AndAsksForTheSettingsFile) {
    FileFixture fx;
    // A 150-character name makes the full path longer than 120, so only its first 120 characters
    // are stored.
    const std::string path = fx.dir.file(std::string(150, 'd') + ".tsd");
    fx.editor.BitBtn4Click(path);
    ASSERT_TRUE(fx.messages.errors.empty());
    EXPECT_EQ(fx.core->settings.last_device, path.substr(0, 120));
    EXPECT_EQ(fx.settings_saved, 1);
}

TEST(DeviceFileTest, SaveStopsAtABadCellAndWritesNothing) {
    FileFixture fx;
    fx.editor.Button1Click();
    // Column 2 of row 1 must parse as an integer; the save stops before writing the file or
    // touching settings.
    fx.editor.EditCell(DeviceGrid::Buttons, 2, 1, "abc");
    const std::string path = fx.dir.file("bad.tsd");
    fx.editor.BitBtn4Click(path);
    EXPECT_EQ(fx.messages.errors, (std::vector<std::string>{"'abc' is not a valid integer value"}));
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(fx.core->settings.last_device, "");
    EXPECT_EQ(fx.settings_saved, 0);
}

TEST(DeviceFileTest, AFailedWriteIsReportedAndNotRemembered) {
    FileFixture fx;
    // The folder does not exist, so opening the file for writing fails.
    fx.editor.BitBtn4Click(fx.dir.file("no-such-folder/x.tsd"));
    ASSERT_EQ(fx.messages.errors.size(), 1u);
    EXPECT_NE(fx.messages.errors[0].find("no-such-folder/x.tsd"), std::string::npos);
    EXPECT_EQ(fx.core->settings.last_device, "");
    EXPECT_EQ(fx.core->device.buttons.count, 1) << "the apply before the write stays";
}

TEST(DeviceFileTest, ALongerFileLoadsFromItsFirstBytes) {
    FileFixture fx;
    const std::string path = fx.MakeFile("long.tsd", 5, 2);
    auto bytes = ReadAll(path);
    // Expected comes from parsing exactly the first kDeviceFileSize bytes, before 300 trailing
    // 0xEE bytes are added.
    const auto expected = ParseDeviceImage(
        std::span<const std::uint8_t, kDeviceFileSize>(bytes.data(), kDeviceFileSize), path);
    bytes.resize(bytes.size() + 300, 0xEE);
    WriteAll(path, bytes);
    fx.editor.BitBtn3Click(path);
    ASSERT_TRUE(fx.messages.errors.empty());
    EXPECT_TRUE(SameBytes(fx.core->device, expected));
    // Five buttons give six rows with the header; column 2 of row 5 shows data1 5, and fader 2's
    // status column shows 177.
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 6);
    EXPECT_EQ(fx.editor.StringGrid1.cell(2, 5), "5");
    EXPECT_EQ(fx.editor.StringGrid2.cell(1, 2), "177");
    EXPECT_EQ(fx.core->settings.last_device, path);
    EXPECT_EQ(fx.settings_saved, 1);
}

TEST(DeviceFileTest, ACountOfOneLoadsWithNoButtonsAndNoDataRows) {
    FileFixture fx;
    // The three rows made beforehand must be replaced by the loaded grid, which has no data rows.
    for (int i = 0; i < 3; ++i) fx.editor.Button1Click();
    const std::string path = fx.MakeFile("one.tsd", 0, 3);
    ASSERT_TRUE(fx.editor.LoadDeviceFile(path));
    EXPECT_EQ(fx.core->device.buttons.count, 1);
    EXPECT_EQ(fx.core->device.definedButtons(), 0);
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 1);
    EXPECT_EQ(fx.editor.next_button_id, 1);
    EXPECT_EQ(fx.editor.lbl_add_button_id, "1");
    EXPECT_EQ(fx.core->device.button(1).data1, 1) << "all 128 slots are copied";
    // A button added after the load starts again from id 1.
    fx.editor.Button1Click();
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 2);
    EXPECT_EQ(fx.editor.StringGrid1.cell(0, 1), "1");
}

TEST(DeviceFileTest, ACountOfZeroLoadsWithAnEmptyRowAndNextIdOne) {
    FileFixture fx;
    for (int i = 0; i < 3; ++i) fx.editor.Button1Click();
    // Passing -1 stores a button count of 0, below the value that means no buttons; the grid still
    // keeps one blank data row.
    const std::string path = fx.MakeFile("zero.tsd", -1, 1);
    ASSERT_TRUE(fx.editor.LoadDeviceFile(path));
    EXPECT_EQ(fx.core->device.buttons.count, 0);
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 2);
    EXPECT_EQ(fx.editor.StringGrid1.cell(1, 1), "");
    EXPECT_EQ(fx.editor.next_button_id, 1);
}

// size is the file length; counts are written only when the file is full size, and message_part is
// a substring the single error must contain.
struct BadFileCase {
    const char* name;
    std::size_t size;
    std::int32_t button_count, fader_count;
    const char* message_part;
};

class BadDeviceFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadDeviceFileTest, IsRefusedAndChangesNothing) {
    const BadFileCase& c = GetParam();
    FileFixture fx;
    fx.DefineButtons(2);
    // The grid now holds one unapplied row beside the two defined buttons; every part of that
    // state is checked as unchanged after the refused load.
    fx.editor.Button1Click();
    const TDeviceDef before = fx.core->device;
    std::vector<std::uint8_t> bytes(c.size, 0);
    if (c.size >= kDeviceFileSize) {
        PutInt(bytes, 244, c.button_count);
        PutInt(bytes, 5368, c.fader_count);
    }
    const std::string path = fx.dir.file("bad.tsd");
    WriteAll(path, bytes);

    fx.editor.BitBtn3Click(path);
    ASSERT_EQ(fx.messages.errors.size(), 1u);
    EXPECT_NE(fx.messages.errors[0].find(c.message_part), std::string::npos)
        << fx.messages.errors[0];
    EXPECT_TRUE(SameBytes(fx.core->device, before));
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 2);
    EXPECT_EQ(fx.editor.StringGrid1.cell(2, 1), "73");
    EXPECT_EQ(fx.editor.next_button_id, 2);
    EXPECT_EQ(fx.core->settings.last_device, "");
    EXPECT_EQ(fx.settings_saved, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDeviceFileTest,
    ::testing::Values(BadFileCase{"Short", 10491, 0, 0, "Stream read error"},
                      BadFileCase{"Empty", 0, 0, 0, "Stream read error"},
                      BadFileCase{"ButtonCountAbove129", 10492, 130, 1, "button count 130"},
                      BadFileCase{"FaderCountBelow0", 10492, 3, -1, "fader count -1"},
                      BadFileCase{"HugeCount", 10492, 0x7fffffff, 1, "0..129"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceFileTest, AMissingFileShowsTheDeviceErrorBoxAndIsStillRemembered) {
    FileFixture fx;
    fx.DefineButtons(1);
    const std::string path = fx.dir.file("missing.tsd");
    // A missing file is reported in a message box rather than the error list, and its path is
    // still stored.
    fx.editor.BitBtn3Click(path);
    EXPECT_EQ(fx.messages.boxes,
              (std::vector<std::string>{"Device Error: Could not find Device Filename"}));
    EXPECT_TRUE(fx.messages.errors.empty());
    EXPECT_EQ(fx.core->device.buttons.count, 2);
    EXPECT_EQ(fx.core->settings.last_device, path);
}

TEST(DeviceFileTest, CountsOf129AreAccepted) {
    FileFixture fx;
    const std::string path = fx.MakeFile("full.tsd", 128, 128);
    ASSERT_TRUE(fx.editor.LoadDeviceFile(path));
    // Counts of 129 mean 128 defined faders, so the grid has 128 data rows plus the header, and
    // fader 128 shows 200 + 128.
    EXPECT_EQ(fx.editor.StringGrid2.rowCount(), 129);
    EXPECT_EQ(fx.editor.StringGrid2.cell(2, 128), "328");
    EXPECT_EQ(fx.editor.next_fader_id, 129);
}

}  // namespace
}  // namespace tessaro
