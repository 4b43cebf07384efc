// The stand-ins' shared command line: each offers its own options, the rest are refused.

#include "tools/ljsim/sim_options.h"

#include <gtest/gtest.h>

namespace tessaro::ljsim {
namespace {

// This command line offers the window, time-out and delay options, with a default time-out of 300
// ms. Its notes reappear in the usage text checked below.
const SimCommandLine kLinux{.program = "tessaro-ljsim",
                            .has_window = true,
                            .has_timeout = true,
                            .has_delays = true,
                            .default_timeout_ms = 300,
                            .resume_note = "; SIGUSR1 toggles answering",
                            .probe_note = "a TLJMainForm window is reachable"};
// Only the notes are set, so the other fields keep their defaults. The cases below expect
// --window, --timeout and the delay options to be refused here, and a time-out of 0.
const SimCommandLine kWindows{.program = "tessaro-ljsim-win",
                              .resume_note = ", until the event is set",
                              .probe_note = "a TLJMainForm window exists"};

// name becomes the test's name. An empty expected means parsing must be refused.
struct OptionCase {
    const char* name;
    const SimCommandLine* line;
    std::vector<std::string_view> args;
    std::optional<SimOptions> expected;
};

// Builds the expected options from a default SimOptions with timeout_ms set, then lets set change
// the rest. The captureless lambdas in the cases convert to this function pointer. For example,
// With([](SimOptions&) {}, 300) is the defaults with a 300 ms time-out.
SimOptions With(void (*set)(SimOptions&), int timeout_ms) {
    SimOptions o;
    o.timeout_ms = timeout_ms;
    set(o);
    return o;
}

class SimOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SimOptionsTest, ParsesWhatTheStandInOffers) {
    const OptionCase& c = GetParam();
    const auto got = ParseSimOptions(*c.line, c.args);
    // Refusal and acceptance must match before any field is compared; a refused parse has nothing
    // more to check.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) return;
    // Comparing field by field makes a failure name the option that was parsed wrong.
    EXPECT_EQ(got->lists, c.expected->lists);
    EXPECT_EQ(got->window, c.expected->window);
    EXPECT_EQ(got->probe, c.expected->probe);
    EXPECT_EQ(got->hang_after, c.expected->hang_after);
    EXPECT_EQ(got->timeout_ms, c.expected->timeout_ms);
    EXPECT_EQ(got->answer_delay_ms, c.expected->answer_delay_ms);
    EXPECT_EQ(got->hang_every_ms, c.expected->hang_every_ms);
    EXPECT_EQ(got->hang_for_ms, c.expected->hang_for_ms);
}

// The last lambda gives each case its name as the test name, so names must stay unique and usable
// as gtest names.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimOptionsTest,
    ::testing::Values(
        OptionCase{"Nothing", &kLinux, {}, With([](SimOptions&) {}, 300)},
        OptionCase{"All",
                   &kLinux,
                   {"--lists", "l.txt", "--window", "--hang-after", "3", "--timeout", "5000"},
                   With(
                       [](SimOptions& o) {
                           // This case shows that --timeout 5000 replaces the default of 300, and
                           // that several options combine in one call.
                           o.lists = "l.txt";
                           o.window = true;
                           o.hang_after = 3;
                       },
                       5000)},
        OptionCase{"Probe", &kWindows, {"--probe"}, With([](SimOptions& o) { o.probe = true; }, 0)},
        OptionCase{"HangAfterZero",
                   &kWindows,
                   {"--hang-after", "0"},
                   With([](SimOptions& o) { o.hang_after = 0; }, 0)},
        OptionCase{"NotACount", &kLinux, {"--hang-after", "x"}, std::nullopt},
        OptionCase{"Negative", &kLinux, {"--hang-after", "-1"}, std::nullopt},
        OptionCase{"TrailingText", &kLinux, {"--timeout", "10ms"}, std::nullopt},
        OptionCase{"TimeoutZero", &kLinux, {"--timeout", "0"}, std::nullopt},
        OptionCase{"MissingValue", &kLinux, {"--lists"}, std::nullopt},
        OptionCase{"Unknown", &kLinux, {"--verbose"}, std::nullopt},
        OptionCase{"WindowNotOffered", &kWindows, {"--window"}, std::nullopt},
        OptionCase{"TimeoutNotOffered", &kWindows, {"--timeout", "100"}, std::nullopt},
        OptionCase{"Delays",
                   &kLinux,
                   {"--answer-delay", "200", "--hang-every", "1000", "--hang-for", "900"},
                   With(
                       [](SimOptions& o) {
                           // hang-for 900 is shorter than hang-every 1000, so this is accepted.
                           // Equal values (100, 100) are refused further down, as is either option
                           // given alone.
                           o.answer_delay_ms = 200;
                           o.hang_every_ms = 1000;
                           o.hang_for_ms = 900;
                       },
                       300)},
        OptionCase{"HangEveryAlone", &kLinux, {"--hang-every", "1000"}, std::nullopt},
        OptionCase{"HangForAlone", &kLinux, {"--hang-for", "10"}, std::nullopt},
        OptionCase{"HangAsLongAsItsPeriod",
                   &kLinux,
                   {"--hang-every", "100", "--hang-for", "100"},
                   std::nullopt},
        OptionCase{"DelaysNotOffered", &kWindows, {"--answer-delay", "5"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimUsage, NamesOnlyTheOptionsOffered) {
    const std::string linux_usage = SimUsage(kLinux);
    const std::string windows_usage = SimUsage(kWindows);
    EXPECT_TRUE(linux_usage.starts_with(
        "usage: tessaro-ljsim [--lists FILE] [--window] [--hang-after N] [--timeout MS]"
        " [--answer-delay MS] [--hang-every MS --hang-for MS]\n"
        "       tessaro-ljsim --probe\n"));
    // The default comes from default_timeout_ms (300 for kLinux).
    EXPECT_NE(linux_usage.find("(default 300)"), std::string::npos);
    // The resume note is appended straight after the word "messages".
    EXPECT_NE(linux_usage.find("messages; SIGUSR1 toggles answering\n"), std::string::npos);
    EXPECT_TRUE(
        windows_usage.starts_with("usage: tessaro-ljsim-win [--lists FILE] [--hang-after N]\n"
                                  "       tessaro-ljsim-win --probe\n"));
    EXPECT_EQ(windows_usage.find("--window"), std::string::npos);
    EXPECT_EQ(windows_usage.find("--timeout"), std::string::npos);
    EXPECT_EQ(windows_usage.find("--answer-delay"), std::string::npos);
    // The probe note fills in the exit-status sentence of the --probe line.
    EXPECT_NE(windows_usage.find("exit 0 when a TLJMainForm window exists, else 1"),
              std::string::npos);
}

}  // namespace
}  // namespace tessaro::ljsim
