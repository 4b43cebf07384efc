#include "platform/files/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/errors.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessaro-safe-file-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(SafeFileTest, WriteThenReadGivesTheSameBytesAndLeavesNoTemporaryFile) {
    const std::vector<std::uint8_t> bytes{1, 2, 3, 0, 255};
    WriteFileReplacing(Path("a.tss"), bytes);
    EXPECT_EQ(ReadFilePrefix(Path("a.tss"), 5), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, ShortFileGivesStreamReadError) {
    WriteFileReplacing(Path("short"), std::vector<std::uint8_t>(3, 7));
    try {
        ReadFilePrefix(Path("short"), 4);
        FAIL();
    } catch (const TessaroError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST_F(SafeFileTest, AFailedWriteKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only folder attribute does not stop writes on Windows";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
#endif
    const std::vector<std::uint8_t> old{9, 9, 9};
    WriteFileReplacing(Path("show.tss"), old);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(WriteFileReplacing(Path("show.tss"), std::vector<std::uint8_t>{1}), TessaroError);
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(ReadFilePrefix(Path("show.tss"), 3), old);
}

TEST_F(SafeFileTest, MissingFolderIsReportedWithThePath) {
    try {
        WriteFileReplacing(Path("no/such/folder.tss"), std::vector<std::uint8_t>{1});
        FAIL();
    } catch (const TessaroError& e) {
        EXPECT_NE(std::string(e.what()).find("folder.tss"), std::string::npos);
    }
}

}  // namespace
}  // namespace tessaro::platform
