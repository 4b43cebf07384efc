#pragma once
// The command line of both LJ stand-ins (tessaro-ljsim and tessaro-ljsim-win). Each
// stand-in names the options it has; the parser and the usage text follow from that.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::ljsim {

struct SimOptions {
    std::string lists;        // --lists FILE
    bool window = false;      // --window
    bool probe = false;       // --probe
    int hang_after = -1;      // --hang-after N; -1: never
    int timeout_ms = 0;       // --timeout MS
    int answer_delay_ms = 0;  // --answer-delay MS: each message is answered this late
    int hang_every_ms = 0;    // --hang-every MS: hung at the start of every period
    int hang_for_ms = 0;      // --hang-for MS: of that long
};

// What one stand-in offers beyond --lists, --hang-after and --probe.
struct SimCommandLine {
    std::string program;       // "tessaro-ljsim"
    bool has_window = false;   // --window
    bool has_timeout = false;  // --timeout, defaulting to `default_timeout_ms`
    bool has_delays = false;   // --answer-delay, --hang-every with --hang-for
    int default_timeout_ms = 0;
    std::string resume_note;  // after "stop answering after N messages": how it answers again
    std::string probe_note;   // when --probe finds LJ
};

// The options, or nothing when an argument is unknown, misses its value or a number is
// not a count (--timeout also not 0; --hang-every and --hang-for go together, the hang
// shorter than its period).
std::optional<SimOptions> ParseSimOptions(const SimCommandLine& line,
                                          const std::vector<std::string_view>& args);
std::optional<SimOptions> ParseSimOptions(const SimCommandLine& line, int argc, char** argv);
std::string SimUsage(const SimCommandLine& line);

}  // namespace tessaro::ljsim
