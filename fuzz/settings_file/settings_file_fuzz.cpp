// The settings file from anywhere: the program's load of every setting from its text, and
// the profile-file rewrite of one key, which must read back as written and keep the file
// loadable.
//
// Input: [key index u8][value length u8][value bytes], then the file's text.

#include <cctype>
#include <optional>
#include <string>

#include "app/settings_file.h"
#include "fuzz/common/fuzz_input.h"
#include "model/utf8_text.h"
#include "platform/profile/profile_file.h"

using namespace tessaro;

namespace {

constexpr const char* kSections[][2] = {
    {"midi", "device"},     {"startup", "last_tessarofile"},
    {"lj", "enable_dmxin"}, {"view", "view_showstatus"},
    {"MIDI", "Device"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const auto& [section, key] = kSections[in.U8() % std::size(kSections)];
    // A value the file can hold as it is: no line ends, blanks or quotes at its ends.
    std::string value;
    for (std::uint8_t c : in.Take(in.U8())) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == ' ') value.push_back(char(c));
    }
    while (!value.empty() && value.back() == ' ') value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    const auto rest = in.Rest();
    // Nothing after the header: no settings file at all.
    const std::optional<std::string> text =
        rest.empty() ? std::nullopt
                     : std::optional<std::string>(std::string(rest.begin(), rest.end()));

    Settings settings;
    SettingsFile::LoadFromText(text, settings);
    FUZZ_CHECK(Utf8Length(settings.last_tessarofile) <= kSettingsPathLimit);
    FUZZ_CHECK(Utf8Length(settings.last_device) <= kSettingsPathLimit);

    const std::string written = platform::ProfileTextWith(text, section, key, value);
    FUZZ_CHECK(platform::ProfileStringInText(written, section, key, "<none>") == value);
    Settings again;
    SettingsFile::LoadFromText(written, again);
    return 0;
}
