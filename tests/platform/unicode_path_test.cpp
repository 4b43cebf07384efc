// Show, device and settings files whose paths hold characters outside any one code page:
// on Windows they need the wide-character file functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/files/native_path.h"
#include "platform/files/safe_file.h"
#include "platform/profile/profile_file.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

// The folder's name is not ASCII and ends in a random number, and dir holds it in UTF-8 through
// Utf8FromPath, the form the functions under test take.
class UnicodePaths : public ::testing::Test {
  protected:
    UnicodePaths() {
        fs::create_directories(folder);
        dir = Utf8FromPath(folder);
    }
    ~UnicodePaths() override {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // The number's digits are ASCII, so their bytes are the same in UTF-8 and may be reinterpreted
    // as char8_t.
    fs::path folder =
        fs::temp_directory_path() / fs::path(u8"tessaro-B\u00fchne-\u821e\u53f0-" +
                                             std::u8string(reinterpret_cast<const char8_t*>(
                                                 std::to_string(std::random_device()()).c_str())));
    std::string dir;
};

TEST_F(UnicodePaths, WholeFileWriteAndReadUnderANameOfSeveralScripts) {
    // These escaped UTF-8 bytes must name the same file as the u8 path checked below.
    const std::string path =
        dir + "/Ger\xC3\xA4t \xE3\x83\x87\xE3\x83\x90\xE3\x82\xA4\xE3\x82\xB9.tsd";
    const std::vector<std::uint8_t> bytes{1, 2, 3, 250, 0, 7};
    WriteFileReplacing(path, bytes);
    // The name on disk is the one asked for, not a code-page approximation of it.
    EXPECT_TRUE(
        fs::is_regular_file(folder / fs::path(u8"Ger\u00e4t \u30c7\u30d0\u30a4\u30b9.tsd")));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(FileSize(path), bytes.size());
    EXPECT_EQ(ReadFilePrefix(path, bytes.size()), bytes);

    WriteFileReplacing(path, std::vector<std::uint8_t>{9});  // replaces it in place
    EXPECT_EQ(ReadFilePrefix(path, 1), std::vector<std::uint8_t>{9});
    // One entry: the replace left no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(UnicodePaths, ProfileFileKeepsANonAsciiValueUnderANonAsciiName) {
    const std::string path = dir + "/Einstellungen \xE8\xA8\xAD\xE5\xAE\x9A.ini";
    const std::string show = "C:\\Shows\\Kl\xC3\xA4nge \xE8\x88\x9E\xE5\x8F\xB0.tss";
    // The key's value and the file's name are both non-ASCII, and both must come back byte for
    // byte.
    ASSERT_TRUE(WritePrivateProfileString("startup", "last_tessarofile", show, path));
    EXPECT_TRUE(fs::is_regular_file(folder / fs::path(u8"Einstellungen \u8a2d\u5b9a.ini")));
    EXPECT_EQ(GetPrivateProfileString("startup", "last_tessarofile", "", path), show);
}

TEST(NativePath, Utf8RoundTripsThroughTheSystemsForm) {
    const std::string text = "C:/B\xC3\xBChne/\xE8\x88\x9E\xE5\x8F\xB0/\xF0\x9F\x8E\xB9.tss";
    // The text must come back unchanged after going through the system's native path form and back
    // to UTF-8.
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(text)), text);
}

}  // namespace
}  // namespace tessaro::platform
