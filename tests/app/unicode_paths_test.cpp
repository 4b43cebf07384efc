// Show files and settings in folders whose names no single code page can spell, and where
// the settings go when the program's own folder cannot take them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/program_folder.h"
#include "model/utf8_text.h"
#include "platform/files/native_path.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;

// "Bühne 舞台" in UTF-8, as the file dialogs hand paths over.
constexpr char kStage[] = "B\xC3\xBChne \xE8\x88\x9E\xE5\x8F\xB0";

class UnicodePaths : public ::testing::Test {
  protected:
    UnicodePaths() {
        // The stage path is kept as UTF-8 text, and PathFromUtf8 converts it only where the file
        // system is touched.
        stage = platform::Utf8FromPath(f.dir) + "/" + kStage;
        fs::create_directories(platform::PathFromUtf8(stage));
    }
    AppFixture f;
    std::string stage;
};

TEST_F(UnicodePaths, ShowSavedAndLoadedAgainUnderANonAsciiPathIsRemembered) {
    f.Create();
    // A label length of 4 is saved and then set to 0, so reading 4 back proves the load read the
    // file.
    f.core->show.page(3).label.length = 4;
    const std::string path = stage + "/Kl\xC3\xA4nge.tss";
    f.app->SaveChosenShowFile(path);
    EXPECT_TRUE(fs::is_regular_file(platform::PathFromUtf8(path)));
    // The full UTF-8 path is remembered unchanged, and the re-read settings give it back the same.
    EXPECT_EQ(f.core->settings.last_tessarofile, path);

    f.core->show.page(3).label.length = 0;
    f.app->LoadChosenShowFile(path);
    EXPECT_EQ(f.core->status.lbl_status, "Loading finished");
    EXPECT_EQ(f.core->show.page(3).label.length, 4);
    Settings reread;
    f.app->settings_file().Load(reread);
    EXPECT_EQ(reread.last_tessarofile, path);
}

TEST_F(UnicodePaths, SettingsFileInANonAsciiFolder) {
    // No app is needed here: the settings file is saved to and loaded from the stage folder
    // directly.
    const SettingsFile file(stage);
    EXPECT_TRUE(fs::is_directory(platform::PathFromUtf8(file.path()).parent_path()));
    Settings written;
    written.device = "Surface \xC3\x9C";
    written.last_device = stage + "/Ger\xC3\xA4t.tsd";
    file.Save(written);
    EXPECT_TRUE(fs::is_regular_file(platform::PathFromUtf8(stage) / kSettingsFileName));
    Settings reread;
    file.Load(reread);
    EXPECT_EQ(reread.device, written.device);
    EXPECT_EQ(reread.last_device, written.last_device);
}

TEST_F(UnicodePaths, LongNonAsciiPathIsCutTo120WholeCharacters) {
    f.Create();
    std::string path = stage + "/";
    while (Utf8Length(path) < 146) path += "\xC3\xBC";  // ü, two bytes each
    // Each ü adds one character but two bytes. The loop stops at 146 characters and ".tss" makes
    // 150, so cutting to 120 characters means more than 120 bytes.
    path += ".tss";
    ASSERT_EQ(Utf8Length(path), 150u);
    f.app->LoadChosenShowFile(path);  // no such file: remembered all the same
    const std::string& kept = f.core->settings.last_tessarofile;
    EXPECT_EQ(Utf8Length(kept), 120u);
    EXPECT_EQ(kept, Utf8Prefix(path, 120));
    EXPECT_NE(static_cast<unsigned char>(kept.back()), 0xC3);  // no half character at the end
    Settings reread;
    f.app->settings_file().Load(reread);
    EXPECT_EQ(reread.last_tessarofile, kept);
}

TEST(ProgramFolderTest, FolderWritableTriesTheFolder) {
    const fs::path dir = FreshFolder("writable");
    // FolderWritable is checked by trying the folder: an existing one passes and a missing one
    // fails.
    EXPECT_TRUE(FolderWritable(platform::Utf8FromPath(dir)));
    EXPECT_FALSE(FolderWritable(platform::Utf8FromPath(dir / "missing")));
    // The try leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
    fs::remove_all(dir);
}

#ifdef _WIN32
TEST(ProgramFolderTest, UserSettingsGoToTessaroInTheRoamingApplicationData) {
    const fs::path appdata = FreshFolder("appdata") / fs::path(u8"Anw\u00e4ndare");
    // APPDATA is saved here and restored before the assert, so a failure leaves the variable as it
    // was for later tests.
    const std::wstring saved = _wgetenv(L"APPDATA") != nullptr ? _wgetenv(L"APPDATA") : L"";
    _wputenv_s(L"APPDATA", appdata.c_str());
    const std::string folder = UserConfigFolder();
    _wputenv_s(L"APPDATA", saved.c_str());
    // The returned UTF-8 folder is the Tessaro subfolder of the non-ASCII APPDATA.
    EXPECT_EQ(platform::PathFromUtf8(folder), appdata / "Tessaro");
}
#endif

}  // namespace
}  // namespace tessaro::testing
