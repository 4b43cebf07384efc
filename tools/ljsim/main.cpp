// tessaro-ljsim: LJ's stand-in on this machine. It owns a "TLJMainForm" window on the
// local window-message link, prints every message it receives and answers list requests
// from a list file. Usage and list file format: docs/ljsim.md.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/link/socket_window_messages.h"
#include "tools/ljsim/sim_options.h"
#include "tools/ljsim/sim_run.h"
#include "tools/ljsim/sim_signals.h"
#include "tools/ljsim/stand_in.h"

namespace {

// The same class name is used to create this process's window and to look for another one.
constexpr char kClass[] = "TLJMainForm";

// This binary enables the window, timeout and delay options. The default send timeout is the
// link's own default, expressed in milliseconds.
tessaro::ljsim::SimCommandLine CommandLine() {
    return {.program = "tessaro-ljsim",
            .has_window = true,
            .has_timeout = true,
            .has_delays = true,
            .default_timeout_ms = static_cast<int>(
                tessaro::platform::link::SocketWindowMessages::kDefaultTimeout.count()),
            .resume_note = "; SIGUSR1 toggles answering",
            .probe_note = "a TLJMainForm window is reachable"};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro;
    const auto options = ljsim::ParseSimOptions(CommandLine(), argc, argv);
    if (!options) {
        std::fputs(ljsim::SimUsage(CommandLine()).c_str(), stderr);
        return 2;
    }
    // Probing only looks for an existing window through a link with default settings; nothing is
    // created. The exit code is 0 if the window is found, otherwise 1.
    if (options->probe) {
        platform::link::SocketWindowMessages link;
        return link.FindWindow(kClass) != 0 ? 0 : 1;
    }

    ljsim::SimSignals signals;  // before anything starts a thread
    // The link's sends wait up to the --timeout value for an answer.
    platform::link::SocketWindowMessages link{{"", std::chrono::milliseconds(options->timeout_ms)}};
    // If the link cannot use its directory, the process exits with 2 and names that directory.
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
    // A local copy so the lambda can set it to -1 after hanging, which makes the --hang-after hang
    // happen only once.
    int hang_after = options->hang_after;
    const auto started = std::chrono::steady_clock::now();
    // Runs before each received message is handled. Once the handled count reaches hang_after it
    // sets the hung flag, then blocks on signal waits until the flag clears or termination is
    // requested.
    stand_in.before_handling = [&] {
        if (hang_after >= 0 && stand_in.handled() >= hang_after) {
            hang_after = -1;
            signals.hung = true;
            std::fputs("tessaro-ljsim: hung\n", stderr);
        }
        // Hung like a busy user-interface thread: nothing is read or answered meanwhile.
        while (signals.hung && !signals.terminate) signals.Wait();
        // Hung for the first part of every period, counted from the start.
        if (options->hang_every_ms > 0) {
            const auto every = std::chrono::milliseconds(options->hang_every_ms);
            // Phase within the current period. For example, with --hang-every 1000 --hang-for 300,
            // at 2150 ms after start the phase is 150, so it sleeps 150 ms until 2300.
            const auto phase = (std::chrono::steady_clock::now() - started) % every;
            const auto hung = std::chrono::milliseconds(options->hang_for_ms);
            if (phase < hung) std::this_thread::sleep_for(hung - phase);
        }
    };
    // Delays only the answer, not the handling that came before it.
    stand_in.before_answering = [&] {
        if (options->answer_delay_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options->answer_delay_ms));
        }
    };

    // A result of 0 means the window could not be created, and the process exits with 2.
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
        // A window run that fails exits with 2 without destroying the window.
        if (!ljsim::RunWithWindow(context, argc, argv)) return 2;
    } else {
        ljsim::RunPlain(context);
    }
    // Reached only after the chosen run loop returns.
    link.DestroyLocalWindow(window);
    return 0;
}
