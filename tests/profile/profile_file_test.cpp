/*
 * Exercises the INI-style profile functions on test.ini in a random temporary folder: reads match
 * section and key names whatever their case, trim spaces unless a value is quoted, and give the
 * fallback when the file, section or key is missing. Writes create the file, section and key,
 * replace only the matching line, keep a leading byte order mark, and return false on a bad path;
 * a file that cannot be read is reported with its path and never rewritten. Write and Read work in
 * binary mode so that line endings are compared exactly.
 */
#include "platform/profile/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
  protected:
    Profile() {
        dir = fs::temp_directory_path() /
              ("tessaro-profile-" + std::to_string(std::random_device()()));
        fs::create_directories(dir);
        path = (dir / "test.ini").string();
    }
    ~Profile() override { fs::remove_all(dir); }
    // Binary mode writes "\r\n" as given; text mode on Windows would turn each "\n" into "\r\n".
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Get(const char* s, const char* k) {
        return GetPrivateProfileString(s, k, "<none>", path);
    }
    fs::path dir;
    std::string path;
};

TEST_F(Profile, ReadsValuesMatchingNamesWithoutRegardToCase) {
    // Spaces around names and values are trimmed, but quotes keep the inner spaces: "\"  x  \""
    // reads as "  x  ".
    Write("[Midi]\n  Device = Surface A  \nquoted=\"  x  \"\n[other]\ndevice=B\n");
    EXPECT_EQ(Get("midi", "device"), "Surface A");
    EXPECT_EQ(Get("MIDI", "DEVICE"), "Surface A");
    EXPECT_EQ(Get("midi", "quoted"), "  x  ");
    EXPECT_EQ(Get("other", "device"), "B");
    EXPECT_EQ(Get("midi", "missing"), "<none>");
    EXPECT_EQ(Get("nosection", "device"), "<none>");
}

TEST_F(Profile, MissingFileGivesTheFallback) {
    EXPECT_EQ(Get("a", "b"), "<none>");
}

TEST_F(Profile, AKeyOfAnotherSectionIsNotFound) {
    Write("[a]\nx=1\n[b]\ny=2\n");
    EXPECT_EQ(Get("a", "y"), "<none>");
    EXPECT_EQ(Get("b", "x"), "<none>");
}

TEST_F(Profile, WriteCreatesTheFileSectionAndKey) {
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", path));
    ASSERT_TRUE(WritePrivateProfileString("s", "k2", "v2", path));
    ASSERT_TRUE(WritePrivateProfileString("t", "k", "w", path));
#ifdef _WIN32
    EXPECT_EQ(Read(), "[s]\r\nk=v\r\nk2=v2\r\n[t]\r\nk=w\r\n");
#else
    EXPECT_EQ(Read(), "[s]\nk=v\nk2=v2\n[t]\nk=w\n");
#endif
}

TEST_F(Profile, WriteReplacesOnlyTheKeysLineAndKeepsEveryOtherLine) {
    Write("; note\r\n[S]\r\nOne=1\r\nTwo=2\r\n\r\n[T]\r\nOne=x\r\n");
    // "s" finds "[S]", and the replaced line takes the key as written here ("one=9"), while
    // "Two=2" and the other section stay as they were.
    ASSERT_TRUE(WritePrivateProfileString("s", "one", "9", path));
    // A new key goes after the section's last key, before the blank line ahead of [T], and keeps
    // the file's "\r\n" endings.
    ASSERT_TRUE(WritePrivateProfileString("s", "three", "3", path));
    EXPECT_EQ(Read(), "; note\r\n[S]\r\none=9\r\nTwo=2\r\nthree=3\r\n\r\n[T]\r\nOne=x\r\n");
}

TEST_F(Profile, AFailedWriteReportsAndLeavesNoFile) {
    // A missing parent folder and a path that is a folder both give false, and the folder stays.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", (dir / "missing" / "x.ini").string()));
    fs::create_directory(dir / "folder.ini");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", (dir / "folder.ini").string()));
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
}

TEST_F(Profile, AByteOrderMarkBeforeTheFirstSectionIsAcceptedAndKept) {
    // As an editor saves "UTF-8 with BOM".
    Write("\xEF\xBB\xBF[midi]\r\ndevice=Surface A\r\n[view]\r\nview_showstatus=1\r\n");
    EXPECT_EQ(Get("midi", "device"), "Surface A");
    EXPECT_EQ(Get("view", "view_showstatus"), "1");
    ASSERT_TRUE(WritePrivateProfileString("midi", "device", "Surface B", path));
    // The mark stays at the start of the rewritten file.
    EXPECT_EQ(Read(), "\xEF\xBB\xBF[midi]\r\ndevice=Surface B\r\n[view]\r\nview_showstatus=1\r\n");
}

#ifdef __linux__
// Reading this process's memory from address 0 fails with an input/output error: a
// stand-in for a settings file on a failing disk.
TEST_F(Profile, AFileThatCannotBeReadIsReportedAndNeverRewritten) {
    // Reading this link starts at address 0 of the process's memory, which fails.
    fs::create_symlink("/proc/self/mem", path);
    try {
        ReadProfileText(path);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Input/output error"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Get("midi", "device"), "<none>");
    // Even the write returns false: a file that could not be read is not replaced, and the link
    // stays a link.
    EXPECT_FALSE(WritePrivateProfileString("midi", "device", "x", path));
    EXPECT_TRUE(fs::is_symlink(path));
}
#endif

}  // namespace
}  // namespace tessaro::platform
