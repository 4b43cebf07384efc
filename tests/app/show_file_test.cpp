/*
 * Round-trips show files through the app's save and load paths and checks the byte image, the
 * state reset after a load, and the failure cases. FillShow puts random bytes into a Show while
 * keeping the fields the editors constrain in range. ShowBytes and FirstDifference compare whole
 * images. Each test drives f.app through an AppFixture created in SetUp. On POSIX, FileSizeLimit
 * makes a save fail part way so the test can check that the old file survives. Loads go both
 * through LoadShowFile and through the Chosen variants, which also remember the path in the
 * settings.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdint>
#include <random>

#include "dispatch/sendto_lj.h"
#include "model/errors.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;

// A show as the editors make it (texts that fit their fields, flags 0 or 1, positions
// 0..127), with every other byte random, including the bytes after each text.
void FillShow(Show& show, unsigned seed) {
    // A fixed seed gives the same show on every run; different seeds give two distinct shows.
    std::mt19937 random(seed);
    for (auto& byte : show.bytes()) byte = static_cast<std::uint8_t>(random());
    // Lengths 0..30 fit every text field filled here. The bytes past each length stay random, so
    // the round trip must keep them too.
    const auto text = [&](auto& field) { field.length = static_cast<std::uint8_t>(random() % 31); };
    // Pages and controls are numbered from 1.
    for (int p = 1; p <= kPageCount; ++p) {
        text(show.page(p).label);
        for (int c = 1; c <= kControlCount; ++c) {
            TButtonRec& b = show.button(p, c);
            text(b.caption);
            b.ignorepage = random() % 2;
            b.glow = random() % 2;
            TFaderRec& f = show.fader(p, c);
            text(f.caption);
            f.ignorepage = random() % 2;
            f.ignoreflash = random() % 2;
            f.position = static_cast<std::int32_t>(random() % 128);
        }
    }
}

std::vector<std::uint8_t> ShowBytes(const Show& show) {
    return {show.bytes().begin(), show.bytes().end()};
}

// The offset of the first byte that differs, or -1 (a readable failure for 1.4 MB).
long FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Images of different sizes first differ where the shorter one ends: 10 and 12 bytes give 10.
    if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()));
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    return at.first == a.end() ? -1 : at.first - a.begin();
}

class ShowFile : public ::testing::Test {
  protected:
    void SetUp() override { f.Create(); }
    std::string Path(const char* name) { return f.Path(name).string(); }
    AppFixture f;
};

TEST_F(ShowFile, SavedThenLoadedBackIsByteIdenticalAndLeavesPageOneCurrent) {
    // Seed 3 is saved, then seed 5 overwrites the show in memory, so equality after the load
    // proves the file was read back.
    FillShow(f.core->show, 3);
    const auto before = ShowBytes(f.core->show);
    f.app->SaveShowFile(Path("a.tss"));
    EXPECT_EQ(FirstDifference(FileBytes(f.Path("a.tss")), before), -1);

    FillShow(f.core->show, 5);
    // Page 9 is set so that the expected page 1 shows the load reset it.
    f.core->state.current_page = 9;
    f.app->LoadShowFile(Path("a.tss"));
    EXPECT_EQ(FirstDifference(ShowBytes(f.core->show), before), -1);
    EXPECT_EQ(f.core->state.current_page, 1);
    EXPECT_EQ(f.core->status.lbl_status, "Loading finished");
    // page_label_fields is indexed from 0 and pages from 1, so field 15 holds page 16's label.
    EXPECT_EQ(f.core->page_label_fields[15], f.core->show.page(16).label.str());
    EXPECT_EQ(f.grid_setups, 1);
    EXPECT_GE(f.view.processed, 1);

    // Saving the loaded show again must give the same bytes, so load and save undo each other in
    // both directions.
    f.app->SaveShowFile(Path("b.tss"));
    EXPECT_EQ(FirstDifference(FileBytes(f.Path("b.tss")), before), -1);
}

TEST_F(ShowFile, BytesAfterTheSixteenthPageAreIgnored) {
    FillShow(f.core->show, 4);
    auto bytes = ShowBytes(f.core->show);
    const auto expected = bytes;
    // Ten filler bytes follow the last page. The show is reset first, so the expected image can
    // only come from the file.
    bytes.resize(bytes.size() + 10, 0xEE);
    WriteText(f.Path("long.tss"), std::string(bytes.begin(), bytes.end()));
    f.core->show.reset();
    f.app->LoadShowFile(Path("long.tss"));
    EXPECT_EQ(FirstDifference(ShowBytes(f.core->show), expected), -1);
}

TEST_F(ShowFile, ALoadedLabelLongerThanItsFieldIsCutTo30) {
    f.core->show.page(3).label.assign(std::string(35, 'L'));
    f.app->SaveShowFile(Path("a.tss"));
    f.app->LoadShowFile(Path("a.tss"));
    // The 35-character label comes back as its first 30 characters after save and load.
    EXPECT_EQ(f.core->show.page(3).label.str(), std::string(30, 'L'));
}

TEST_F(ShowFile, MissingFileIsReportedAndChangesNothing) {
    FillShow(f.core->show, 6);
    const auto before = ShowBytes(f.core->show);
    f.app->LoadShowFile(Path("none.tss"));
    EXPECT_EQ(f.messages.boxes,
              std::vector<std::string>{"Device Error: Could not find Tessaro File"});
    EXPECT_EQ(f.core->status.lbl_status, "Error while loading TessaroFile");
    EXPECT_EQ(ShowBytes(f.core->show), before);
    EXPECT_EQ(f.grid_setups, 0);
}

TEST_F(ShowFile, EmptyPathDoesNothing) {
    f.app->LoadShowFile("");
    f.app->SaveShowFile("");
    EXPECT_TRUE(f.messages.boxes.empty());
    EXPECT_EQ(f.core->status.lbl_status, "Status : Running");
    // The folder stays empty: neither a show file nor the settings file is created.
    EXPECT_EQ(fs::directory_iterator(f.dir), fs::directory_iterator());
}

TEST_F(ShowFile, AShortFileIsRefusedBeforeAnythingIsReadAndTheShowStaysAsItWas) {
    FillShow(f.core->show, 7);
    const auto before = ShowBytes(f.core->show);
    // One and a half page images of a different show.
    WriteText(f.Path("short.tss"), std::string(kPageImageSize * 3 / 2, '\x55'));
    f.core->state.current_page = 4;
    f.core->settings.last_tessarofile = "old.tss";
    try {
        // The short file throws before anything is taken from it. The show image and current page
        // stay as they were, even though one whole page image was there to read.
        f.app->LoadChosenShowFile(Path("short.tss"));
        FAIL() << "no error";
    } catch (const TessaroError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_EQ(ShowBytes(f.core->show), before);
    EXPECT_EQ(f.core->state.current_page, 4);
    // The failed read stops the menu item: the path is not remembered, nothing written.
    EXPECT_EQ(f.core->settings.last_tessarofile, "old.tss");
    EXPECT_FALSE(fs::exists(f.SettingsPath()));
}

TEST_F(ShowFile, ChannelPatchedTwiceEndsWithTheLastRecordsLevelAndOneFrameIsSent) {
    f.core->show.fader(2, 3).dmxpatch = 10;
    f.core->show.fader(2, 3).position = 20;
    f.core->show.fader(5, 1).dmxpatch = 10;
    f.core->show.fader(5, 1).position = 33;
    f.core->show.fader(16, 128).dmxpatch = 512;
    f.core->show.fader(16, 128).position = 127;
    f.app->SaveShowFile(Path("patch.tss"));
    f.core->show.reset();
    f.windows.copies.clear();
    f.app->LoadShowFile(Path("patch.tss"));
    // Both records patch channel 10. The level is 66, twice the later record's position 33, not 40
    // from the first record.
    EXPECT_EQ(f.core->state.dmxLevel(10), 66);
    EXPECT_EQ(f.core->state.dmxLevel(512), 255);  // 254 is stored as 255
    ASSERT_EQ(f.windows.copies.size(), 1u);
    // One frame is sent for the whole load, with channel 10's level at kDmxLevelsOffset + 9,
    // because channels count from 1.
    EXPECT_EQ(f.windows.copies[0].bytes[kDmxLevelsOffset + 9], 66);
}

TEST_F(ShowFile, APositionOutsideZeroTo127GivesTheLevelOfItsNearestEnd) {
    // A file holds any 32-bit position; twice a large one does not fit an int.
    const struct {
        std::int32_t position;
        int level;
    } cases[] = {{-1128481604, 0}, {INT32_MIN, 0}, {-1, 0}, {128, 255}, {INT32_MAX, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        f.core->show.reset();
        f.core->show.fader(4, 9).dmxpatch = 7;
        f.core->show.fader(4, 9).position = c.position;
        f.app->SaveShowFile(Path("odd.tss"));
        f.app->LoadShowFile(Path("odd.tss"));
        EXPECT_EQ(f.core->state.dmxLevel(7), c.level);
    }
}

TEST_F(ShowFile, ChosenFilePathIsRememberedCutTo120AndTheSettingsWritten) {
    // The name is sized so that folder, separator and name together make exactly 150 characters,
    // which the assert confirms.
    const std::string name = std::string(150 - f.dir.string().size() - 1, 'n');
    const std::string path = Path(name.c_str());
    ASSERT_EQ(path.size(), 150u);
    f.app->SaveChosenShowFile(path);
    // Only the first 120 characters are kept, both in memory and in the re-read settings file.
    EXPECT_EQ(f.core->settings.last_tessarofile, path.substr(0, 120));
    Settings reread;
    f.app->settings_file().Load(reread);
    EXPECT_EQ(reread.last_tessarofile, path.substr(0, 120));

    // A load that finds no file still remembers the path.
    f.app->LoadChosenShowFile(Path("none.tss"));
    // Unlike the short file, a missing one does not throw, so its path is still taken into the
    // settings.
    EXPECT_EQ(f.core->settings.last_tessarofile, Path("none.tss"));
}

#ifndef _WIN32
// A write that fails half-way: the file size limit stops it (root included).
class FileSizeLimit {
  public:
    // Only the soft limit changes; the hard limit is copied from the current one. SIGXFSZ is
    // ignored first, so going past the limit makes the write fail with an error instead of ending
    // the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the old limit and the old handler, so later tests in the process write normally.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(ShowFile, AFailedSaveKeepsTheOldFile) {
    FillShow(f.core->show, 8);
    f.app->SaveShowFile(Path("show.tss"));
    const auto old = FileBytes(f.Path("show.tss"));
    FillShow(f.core->show, 9);
    {
        // One page image is smaller than the whole show, so the save cannot finish inside this
        // scope.
        FileSizeLimit limit(kPageImageSize);
        EXPECT_THROW(f.app->SaveShowFile(Path("show.tss")), TessaroError);
    }
    EXPECT_EQ(FileBytes(f.Path("show.tss")), old);
    // No half-written temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 1);
}
#endif

TEST_F(ShowFile, SaveOntoAFolderOrIntoAMissingFolderFailsAndIsNotRemembered) {
    fs::create_directory(f.Path("folder.tss"));
    f.core->settings.last_tessarofile = "old.tss";
    // One path names an existing folder and the other a folder that does not exist; both must
    // throw before the path is remembered.
    for (const std::string& path : {Path("folder.tss"), Path("no/such/show.tss")}) {
        EXPECT_THROW(f.app->SaveChosenShowFile(path), TessaroError) << path;
        EXPECT_EQ(f.core->settings.last_tessarofile, "old.tss");
    }
    EXPECT_TRUE(fs::is_directory(f.Path("folder.tss")));
    // Nothing was remembered, so no settings file was written either.
    EXPECT_FALSE(fs::exists(f.SettingsPath()));
}

}  // namespace
}  // namespace tessaro::testing
