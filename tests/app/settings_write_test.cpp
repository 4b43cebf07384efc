// One settings save is one safe write of the file, with the calls the program makes counted
// (not timed): before, each of the seventeen keys rewrote and flushed the whole file.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "app/ola_settings.h"
#include "app/settings_file.h"
#include "platform/files/safe_file.h"
#include "platform/profile/profile_file.h"
#include "tests/app/app_fixture.h"
#include "tests/support/file_call_counter.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;

// Settings that differ from the defaults in every key.
Settings Changed() {
    // Each of the seventeen Settings fields gets a value unlike its default, so a save that
    // skipped or defaulted any key would change the written bytes.
    Settings s;
    s.device = "Surface A";
    s.disableout = true;
    s.load_last_tessarofile = false;
    s.last_tessarofile = "/shows/gala.tss";
    s.load_last_device = false;
    s.last_device = "/devices/surface.tsd";
    s.restore_fader = false;
    s.remeber_windows = true;
    s.send_hotkeys = true;
    s.auto_update = false;
    s.enable_dmxin = false;
    s.autosave = true;
    s.reset_device = false;
    s.view_showstatus = true;
    s.ola_enabled = true;
    s.ola_universe = 7;
    s.ola_port = 9011;
    return s;
}

// The file as writing the keys one by one, in the file's order, leaves it.
std::string WrittenKeyByKey(const std::string& path, const Settings& s) {
    // Booleans are spelt "1" or "0" in the reference file.
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // The fourteen non-OLA keys are listed here in file order; the OLA keys come from
    // OlaSettingsLines under kOlaSection, so their spelling is not repeated in the test.
    const std::array<platform::ProfileEntry, 14> keys{{
        {"midi", "device", s.device},
        {"midi", "disableout", flag(s.disableout)},
        {"startup", "load_last_tessarofile", flag(s.load_last_tessarofile)},
        {"startup", "last_tessarofile", s.last_tessarofile},
        {"startup", "load_last_device", flag(s.load_last_device)},
        {"startup", "last_device", s.last_device},
        {"startup", "restore_fader", flag(s.restore_fader)},
        {"startup", "remeber_windows", flag(s.remeber_windows)},
        {"lj", "send_hotkeys", flag(s.send_hotkeys)},
        {"lj", "auto_update", flag(s.auto_update)},
        {"lj", "enable_dmxin", flag(s.enable_dmxin)},
        {"onexit", "autosave", flag(s.autosave)},
        {"onexit", "reset_device", flag(s.reset_device)},
        {"view", "view_showstatus", flag(s.view_showstatus)},
    }};
    for (const auto& k : keys) {
        // Each key is a separate profile write that must succeed, and their combined effect on the
        // starting text is what one Save has to reproduce byte for byte.
        EXPECT_TRUE(platform::WritePrivateProfileString(k.section, k.key, k.value, path));
    }
    for (const auto& [key, value] : OlaSettingsLines(s)) {
        EXPECT_TRUE(platform::WritePrivateProfileString(kOlaSection, key, value, path));
    }
    const auto bytes = FileBytes(path);
    return {bytes.begin(), bytes.end()};
}

struct StartCase {
    const char* what;
    const char* text;  // nullptr: no file yet
};

TEST(SettingsSave, OneSaveIsOneSafeWriteOfTheSameBytesAsKeyByKey) {
    const fs::path dir = FreshFolder("settings-write");
    // Both starting points matter. With no file the write has to create it. The hand-written text,
    // with its comment line, unknown key and extra section, must end up exactly as the key-by-key
    // writes leave it.
    const StartCase cases[] = {
        {"no file yet", nullptr},
        {"a file written by hand",
         "; by hand\r\n[MIDI]\r\nDevice=Old\r\nmine=kept\r\n\r\n"
         "[other]\r\nx=1\r\n[onexit]\r\nautosave=0\r\n"},
    };
    for (const StartCase& c : cases) {
        const SettingsFile file(dir.string());
        const std::string reference = (dir / "reference.ini").string();
        fs::remove(file.path());
        fs::remove(reference);
        // The settings file and the reference start from identical text, or from nothing, so any
        // difference at the end comes from Save alone.
        if (c.text != nullptr) {
            WriteText(file.path(), c.text);
            WriteText(reference, c.text);
        }
        // The reference is built before the counter is reset, so its key-by-key writes are not
        // counted.
        const std::string expected = WrittenKeyByKey(reference, Changed());

        // What one safe write of a file costs here, as the yardstick.
        const std::string scratch = (dir / "scratch.ini").string();
        // The yardstick is measured rather than hard-coded: whatever one WriteFileReplacing costs
        // in renames, fsyncs and created files is exactly what Save may cost.
        ResetFileCalls();
        platform::WriteFileReplacing(
            scratch,
            std::span(reinterpret_cast<const std::uint8_t*>(expected.data()), expected.size()));
        const FileCalls one_write = CountedFileCalls();
        // A count of 0 would mean the counter does not hook these calls, and the comparison below
        // would then pass for any number of writes.
        ASSERT_EQ(one_write.renames, 1) << "the counter does not see the program's calls";

        ResetFileCalls();
        file.Save(Changed());
        // FileCalls is compared as a whole; the message spells out each count for the failing
        // case.
        EXPECT_EQ(CountedFileCalls(), one_write)
            << c.what << ": " << CountedFileCalls().renames << " renames, "
            << CountedFileCalls().fsyncs << " fsyncs, " << CountedFileCalls().creates
            << " files created";
        const auto bytes = FileBytes(file.path());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << c.what;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tessaro::testing
