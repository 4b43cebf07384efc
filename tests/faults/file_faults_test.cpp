// Files that cannot be written: a read-only folder and a full disk, each on a small file
// system of the test's own. The operator sees an error, the previous file stays byte for
// byte, and what is in memory stays as the operator had it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/device_editor.h"
#include "device/device_file.h"
#include "tests/faults/private_mounts.h"
#include "tests/support/child_process.h"
#include "tests/support/core_fixture.h"

namespace tessaro::testing {
namespace {

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Fill(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> block(size, '\x5a');
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

enum class Fault { ReadOnlyFolder, FullDisk };

struct FileFaultCase {
    const char* name;
    Fault fault;
};

class DeviceFileFault : public ::testing::TestWithParam<FileFaultCase> {};

TEST_P(DeviceFileFault, SaveShowsTheErrorKeepsTheOldFileAndTheDefinition) {
    TempFolder temp;
    PrivateMount mount(temp.path() + "/fs", 64 * 1024);
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    const std::string path = mount.folder() + "/surface.tsd";

    CoreFixture fx;
    DeviceEditor editor{*fx.core};
    fx.DefineButtons(3, 176, 73);
    fx.DefineFaders(2, 176, 81);
    SaveDeviceFile(fx.core->device, path);
    const std::vector<char> before = Bytes(path);
    ASSERT_EQ(before.size(), kDeviceFileSize);
    ASSERT_TRUE(editor.LoadDeviceFile(path));
    fx.core->settings.last_device = "/previous/place.tsd";

    // The operator changes a control, then saves.
    editor.EditCell(DeviceGrid::Buttons, 2, 1, "99");
    if (GetParam().fault == Fault::ReadOnlyFolder) {
        ASSERT_TRUE(mount.MakeReadOnly());
    } else {
        // Leave less room than one more device file.
        const auto space = std::filesystem::space(mount.folder());
        Fill(mount.folder() + "/filler", space.available > 4096 ? space.available - 4096 : 0);
        ASSERT_LT(std::filesystem::space(mount.folder()).available, kDeviceFileSize);
    }
    editor.BitBtn4Click(path);

    ASSERT_EQ(fx.messages.errors.size(), 1u);
    RecordProperty("error", fx.messages.errors[0]);
    EXPECT_NE(fx.messages.errors[0].find("surface.tsd"), std::string::npos)
        << fx.messages.errors[0];
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(fx.core->device.button(1).data1, 99);  // the edit is kept in memory
    EXPECT_EQ(fx.core->device.button(2).data1, 74);
    EXPECT_EQ(fx.core->device.faders.count, 3);
    EXPECT_EQ(fx.core->settings.last_device, "/previous/place.tsd");
    // Nothing half-written is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(mount.folder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "surface.tsd" || name == "filler") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceFileFault,
                         ::testing::Values(FileFaultCase{"ReadOnlyFolder", Fault::ReadOnlyFolder},
                                           FileFaultCase{"FullDisk", Fault::FullDisk}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro::testing
