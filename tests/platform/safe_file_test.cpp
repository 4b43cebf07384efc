/*
 * Exercises the whole-file write (WriteFileReplacing) and the exact-length read (ReadFilePrefix)
 * in a folder of each test's own: a round trip that leaves one file, the error for a short file,
 * failed writes that keep the old content or name the path, links written through, mode and owner
 * kept, long names, removal of a cut-off save's temporaries, and an in-place write when the folder
 * takes no new files. SetUp makes the folder and TearDown gives the owner every right back before
 * removing it, because several tests leave it read-only.
 */
#include "platform/files/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "model/errors.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named by process id, so test processes running in parallel never share a folder; tests
        // in one process reuse the name, but TearDown removes the folder after each.
        dir_ = fs::temp_directory_path() / ("tessaro-safe-file-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // This comes first because remove_all cannot delete entries from a folder that lacks write
        // permission, which is how the read-only tests leave it.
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
    // Exactly one entry in the folder: the save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, ShortFileGivesStreamReadError) {
    WriteFileReplacing(Path("short"), std::vector<std::uint8_t>(3, 7));
    try {
        // Asking for 4 bytes of a 3-byte file must throw, and not return the 3 bytes there are.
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
    // Root ignores permission bits, so the write would succeed and no failure could be seen.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
#endif
    const std::vector<std::uint8_t> old{9, 9, 9};
    WriteFileReplacing(Path("show.tss"), old);
    // Neither the folder nor the file may be written.
    fs::permissions(Path("show.tss"), fs::perms::owner_read);
    // With the folder at read and execute only, no new file can be made beside it, and with the
    // file read-only it cannot be written in place either, so both ways are shut; compare the test
    // at the end of the file, where the file stays writable.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(WriteFileReplacing(Path("show.tss"), std::vector<std::uint8_t>{1}), TessaroError);
    fs::permissions(dir_, fs::perms::owner_all);
    // Still {9, 9, 9}: the thrown write left the old content whole.
    EXPECT_EQ(ReadFilePrefix(Path("show.tss"), 3), old);
}

TEST_F(SafeFileTest, MissingFolderIsReportedWithThePath) {
    try {
        // "no" does not exist, so the write fails, and the message must carry the file's name.
        WriteFileReplacing(Path("no/such/folder.tss"), std::vector<std::uint8_t>{1});
        FAIL();
    } catch (const TessaroError& e) {
        EXPECT_NE(std::string(e.what()).find("folder.tss"), std::string::npos);
    }
}

// Reads the whole file, however long, where ReadFilePrefix needs a length and throws when the file
// is shorter.
std::vector<std::uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the direct entries, as a set, so that comparisons ignore order; it shows whether any stray
// file remains.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

#ifndef _WIN32
// Symbolic links, modes and owners, and long names as POSIX systems have them.
TEST_F(SafeFileTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
    fs::create_directories(dir_ / "shows");
    WriteFileReplacing(Path("shows/real.tss"), std::vector<std::uint8_t>{1, 1, 1});
    // The relative target resolves against the folder holding the link (dir_), not the working
    // directory.
    fs::create_symlink("shows/real.tss", dir_ / "link.tss");    // relative, as people make them
    fs::create_symlink(dir_ / "link.tss", dir_ / "link2.tss");  // and a link to the link

    // Writes through two links: link2.tss to link.tss to shows/real.tss.
    WriteFileReplacing(Path("link2.tss"), std::vector<std::uint8_t>{2, 2});

    // Both links are still links, so the target was replaced and neither link was turned into a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.tss"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link2.tss"));
    EXPECT_EQ(Bytes(dir_ / "shows/real.tss"), (std::vector<std::uint8_t>{2, 2}));
    // The temporary used in the target's folder is gone as well.
    EXPECT_EQ(Names(dir_ / "shows"), std::set<std::string>{"real.tss"});
}

TEST_F(SafeFileTest, TheFileKeepsItsPermissionsAndOwner) {
    const fs::path show = dir_ / "show.tss";
    WriteFileReplacing(show.string(), std::vector<std::uint8_t>{1});
    ASSERT_EQ(::chmod(show.c_str(), 0640), 0);
    // Only root may hand a file to another user and group; other users check the mode alone.
    const bool may_give_away = ::geteuid() == 0;
    if (may_give_away) ASSERT_EQ(::chown(show.c_str(), 4321, 4322), 0);

    WriteFileReplacing(show.string(), std::vector<std::uint8_t>{2});

    struct stat after {};
    ASSERT_EQ(::stat(show.c_str(), &after), 0);
    // The mask 07777 keeps the permission bits and the setuid, setgid and sticky bits, and drops
    // the file type bits of st_mode.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (may_give_away) {
        EXPECT_EQ(after.st_uid, 4321u);
        EXPECT_EQ(after.st_gid, 4322u);
    }
    EXPECT_EQ(Bytes(show), std::vector<std::uint8_t>{2});
}

TEST_F(SafeFileTest, ALongFileNameIsWritten) {
    const std::string name = std::string(250, 's') + ".tss";  // 254 of at most 255
    WriteFileReplacing(Path(name.c_str()), std::vector<std::uint8_t>{3, 4});
    EXPECT_EQ(ReadFilePrefix(Path(name.c_str()), 2), (std::vector<std::uint8_t>{3, 4}));
    // The single entry shows the long name was written, with nothing else left in the folder.
    EXPECT_EQ(Names(dir_), std::set<std::string>{name});
}

#endif

TEST_F(SafeFileTest, LeftoversOfACutOffSaveAreRemovedAtTheNextSaveOthersStay) {
    const std::vector<std::uint8_t> full(4096, 0x5a);
    WriteFileReplacing(Path("show.tss"), std::vector<std::uint8_t>{1});
    // What a save killed before its rename leaves: a temporary file of the current form, and
    // of the form older versions used.
    const std::string ours = TemporaryNamePrefix(Path("show.tss")) + "0123456789ab.tmp";
    for (const std::string& name : {ours, std::string("show.tss.tmp482913")}) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(full.data()), std::streamsize(full.size()));
    }
    // Not ours, or another file's: they stay.
    const std::set<std::string> others{
        "show.tss.tmp",        "show.tss.tmpold",
        "show.tss.tmp1234567", "other.tss.tmp77",
        "notes.txt",           TemporaryNamePrefix(Path("other.tss")) + "0123456789ab.tmp"};
    // Removal goes by the exact form: "show.tss.tmp482913" (six digits) goes, while
    // "show.tss.tmp1234567" (seven), "tmp" alone, "tmpold" and the temporaries of other.tss all
    // stay.
    for (const std::string& name : others) std::ofstream(dir_ / name) << "keep";
    fs::create_directories(dir_ / "show.tss.tmp99");  // a folder is never removed

    // The leftovers are removed while this save runs.
    WriteFileReplacing(Path("show.tss"), std::vector<std::uint8_t>{2});

    std::set<std::string> expected = others;
    expected.insert("show.tss");
    expected.insert("show.tss.tmp99");
    // The others, show.tss and the folder, and nothing more: only the two leftovers were removed.
    EXPECT_EQ(Names(dir_), expected);
    EXPECT_EQ(Bytes(dir_ / "show.tss"), std::vector<std::uint8_t>{2});
}

#ifndef _WIN32
TEST_F(SafeFileTest, AFolderThatRefusesNewFilesGetsTheWholeContentInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; see faults_files";
    WriteFileReplacing(Path("show.tss"), std::vector<std::uint8_t>(10, 9));
    // The folder takes no new entries, but show.tss itself stays writable, unlike in
    // AFailedWriteKeepsTheOldFile, so this write must succeed in place.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    WriteFileReplacing(Path("show.tss"), std::vector<std::uint8_t>{1, 2, 3});
    fs::permissions(dir_, fs::perms::owner_all);
    // The 10 old bytes became exactly 3: the in-place write cut the file short, and none of the
    // old tail remains.
    EXPECT_EQ(Bytes(dir_ / "show.tss"), (std::vector<std::uint8_t>{1, 2, 3}));
}
#endif

}  // namespace
}  // namespace tessaro::platform
