/*
 * Turns the command-line arguments into SimOptions and builds the matching usage text, both shaped
 * by SimCommandLine: the window, timeout and delay options are accepted only where that line
 * enables them. Parsing is strict: an unknown or disabled option, an option missing its value, or
 * a bad number makes the whole parse fail, and the callers answer that with the usage text and
 * exit 2.
 */
#include "tools/ljsim/sim_options.h"

#include <charconv>

namespace tessaro::ljsim {
namespace {

// The whole text must be a non-negative decimal, so "", "12ms" and "-1" all fail.
bool ParseCount(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

std::optional<SimOptions> ParseSimOptions(const SimCommandLine& line,
                                          const std::vector<std::string_view>& args) {
    SimOptions o;
    // Starts from the line's default; --timeout overrides it.
    o.timeout_ms = line.default_timeout_ms;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An option that needs a value but comes last falls through to the final else and fails
        // the parse.
        const bool has_value = i + 1 < args.size();
        if (arg == "--window" && line.has_window) {
            o.window = true;
        } else if (arg == "--probe") {
            o.probe = true;
        } else if (arg == "--lists" && has_value) {
            // A repeated option overwrites the earlier value, so the last one wins.
            o.lists = args[++i];
        } else if (arg == "--hang-after" && has_value) {
            if (!ParseCount(args[++i], o.hang_after)) return std::nullopt;
        } else if (arg == "--timeout" && has_value && line.has_timeout) {
            // A timeout of 0 is rejected.
            if (!ParseCount(args[++i], o.timeout_ms) || o.timeout_ms == 0) return std::nullopt;
        } else if (arg == "--answer-delay" && has_value && line.has_delays) {
            if (!ParseCount(args[++i], o.answer_delay_ms)) return std::nullopt;
        } else if (arg == "--hang-every" && has_value && line.has_delays) {
            if (!ParseCount(args[++i], o.hang_every_ms)) return std::nullopt;
        } else if (arg == "--hang-for" && has_value && line.has_delays) {
            if (!ParseCount(args[++i], o.hang_for_ms)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // --hang-every and --hang-for must both be non-zero or both absent, and the hang must be
    // shorter than its period: 1000 with 300 passes, 300 with 300 fails.
    if ((o.hang_every_ms == 0) != (o.hang_for_ms == 0)) return std::nullopt;
    if (o.hang_every_ms != 0 && o.hang_for_ms >= o.hang_every_ms) return std::nullopt;
    return o;
}

std::optional<SimOptions> ParseSimOptions(const SimCommandLine& line, int argc, char** argv) {
    std::vector<std::string_view> args;
    // argv[0] is the program name and is skipped.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseSimOptions(line, args);
}

// Only options enabled in the line are listed, and the line's resume and probe notes are spliced
// into their descriptions.
std::string SimUsage(const SimCommandLine& line) {
    std::string usage = "usage: " + line.program + " [--lists FILE]";
    if (line.has_window) usage += " [--window]";
    usage += " [--hang-after N]";
    if (line.has_timeout) usage += " [--timeout MS]";
    if (line.has_delays) usage += " [--answer-delay MS] [--hang-every MS --hang-for MS]";
    usage += "\n       " + line.program + " --probe\n";
    usage += "  --lists FILE    answer list requests from FILE (read again on every request)\n";
    if (line.has_window) {
        usage += "  --window        show the last commands and the DMX-in levels in a window\n";
    }
    usage += "  --hang-after N  stop answering after N messages" + line.resume_note + "\n";
    if (line.has_timeout) {
        usage += "  --timeout MS    how long its own sends wait for an answer (default " +
                 std::to_string(line.default_timeout_ms) + ")\n";
    }
    if (line.has_delays) {
        usage += "  --answer-delay MS  answer each message MS after it came (it acts at once)\n";
        usage += "  --hang-every MS --hang-for MS  hang for the first part of every period\n";
    }
    usage += "  --probe         exit 0 when " + line.probe_note + ", else 1\n";
    return usage;
}

}  // namespace tessaro::ljsim
