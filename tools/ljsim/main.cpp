// tessaro-ljsim: LJ's stand-in on this machine. It owns a "TLJMainForm" window on the
// local window-message link, prints every message it receives and answers list requests
// from a list file. Usage and list file format: docs/ljsim.md.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/link/socket_window_messages.h"
#include "tools/ljsim/sim_run.h"
#include "tools/ljsim/sim_signals.h"
#include "tools/ljsim/stand_in.h"

namespace {

constexpr char kClass[] = "TLJMainForm";
constexpr char kUsage[] =
    "usage: tessaro-ljsim [--lists FILE] [--window] [--hang-after N] [--timeout MS]\n"
    "       tessaro-ljsim --probe\n"
    "  --lists FILE    answer list requests from FILE (read again on every request)\n"
    "  --window        show the last commands and the DMX-in levels in a window\n"
    "  --hang-after N  stop answering after N messages; SIGUSR1 toggles answering\n"
    "  --timeout MS    how long its own sends wait for an answer (default 300)\n"
    "  --probe         exit 0 when a TLJMainForm window is reachable, else 1\n";

struct Options {
    std::string lists;
    bool window = false;
    bool probe = false;
    int hang_after = -1;
    int timeout_ms =
        static_cast<int>(tessaro::platform::link::SocketWindowMessages::kDefaultTimeout.count());
};

bool ParseCount(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--window") {
            o.window = true;
        } else if (arg == "--probe") {
            o.probe = true;
        } else if (arg == "--lists" && i + 1 < argc) {
            o.lists = argv[++i];
        } else if (arg == "--hang-after" && i + 1 < argc) {
            if (!ParseCount(argv[++i], o.hang_after)) return std::nullopt;
        } else if (arg == "--timeout" && i + 1 < argc) {
            if (!ParseCount(argv[++i], o.timeout_ms) || o.timeout_ms == 0) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro;
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options->probe) {
        platform::link::SocketWindowMessages link;
        return link.FindWindow(kClass) != 0 ? 0 : 1;
    }

    ljsim::SimSignals signals;  // before anything starts a thread
    platform::link::SocketWindowMessages link{{"", std::chrono::milliseconds(options->timeout_ms)}};
    if (!link.usable()) {
        std::fprintf(stderr, "tessaro-ljsim: cannot use %s\n", link.directory().c_str());
        return 2;
    }
    ljsim::StandIn stand_in(link, stdout);
    if (!options->lists.empty()) {
        std::string error;
        auto lists = ljsim::LoadLists(options->lists, &error);
        if (!lists) {
            std::fprintf(stderr, "tessaro-ljsim: %s\n", error.c_str());
            return 2;
        }
        stand_in.SetLists(std::move(*lists));
        stand_in.SetListFile(options->lists);
    }
    int hang_after = options->hang_after;
    stand_in.before_handling = [&] {
        if (hang_after >= 0 && stand_in.handled() >= hang_after) {
            hang_after = -1;
            signals.hung = true;
            std::fputs("tessaro-ljsim: hung\n", stderr);
        }
        // Hung like a busy user-interface thread: nothing is read or answered meanwhile.
        while (signals.hung && !signals.terminate) signals.Wait();
    };

    const WindowHandle window = link.CreateLocalWindow(kClass, &stand_in);
    if (window == 0) {
        std::fputs("tessaro-ljsim: cannot open the TLJMainForm window\n", stderr);
        return 2;
    }
    stand_in.SetWindow(window);
    if (link.FindWindow(kClass) != window) {
        std::fputs("tessaro-ljsim: another TLJMainForm window is already running\n", stderr);
    }

    ljsim::SimContext context{link, stand_in, signals};
    if (options->window) {
        if (!ljsim::RunWithWindow(context, argc, argv)) return 2;
    } else {
        ljsim::RunPlain(context);
    }
    link.DestroyLocalWindow(window);
    return 0;
}
