#include "tests/midi/private_jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/child_process.h"

namespace tessaro::testing {

bool PrivateJackServer::Start() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (Spawn() && Answers()) return true;
        Stop();
    }
    return false;
}

void PrivateJackServer::Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    kill(pid_, SIGCONT);  // a stopped server still ends
    // jackd can hang in its own shutdown after SIGTERM; a test never waits on it for good.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "jackd did not end within 10 s of signal %d: killed\n", signal);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

bool PrivateJackServer::Spawn() {
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        execl("/usr/bin/jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r",
              "48000", "-p", "1024", static_cast<char*>(nullptr));
        _exit(127);
    }
    return true;
}

// Asked by jack_lsp, in a process of its own: a client of this process that closes has
// libjack cancel its notification thread at any instruction, which can leave a lock of
// libjack's held for good and every later client of the process waiting on it.
bool PrivateJackServer::ProbeAnswers() const {
    ChildProcess lsp({"/usr/bin/jack_lsp"},
                     {{"JACK_DEFAULT_SERVER", name_}, {"JACK_NO_START_SERVER", "1"}}, "/dev/null");
    return lsp.WaitForExit(std::chrono::seconds(5)) == 0;
}

bool PrivateJackServer::Answers() {
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        if (ProbeAnswers()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

DefaultJackServer::DefaultJackServer(const std::string& name) {
    if (const char* saved = std::getenv("JACK_DEFAULT_SERVER")) {
        had_ = true;
        saved_ = saved;
    }
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
}

DefaultJackServer::~DefaultJackServer() {
    if (had_) {
        setenv("JACK_DEFAULT_SERVER", saved_.c_str(), 1);
    } else {
        unsetenv("JACK_DEFAULT_SERVER");
    }
}

}  // namespace tessaro::testing
