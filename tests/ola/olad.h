#pragma once
// An olad of the test's own: started as the unprivileged user "nobody" (olad refuses root)
// with `setpriv`, its own configuration folder in which every plugin but Dummy is disabled
// and Dummy's output port is patched to the test's universe, its own RPC port on loopback,
// no HTTP server and no DNS-SD. Stopped by its process id.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace tessaro::testing {

class Olad {
  public:
    // Writes the configuration and picks a free port; olad is not started yet. Raises when
    // this machine has no way to run olad unprivileged (the test then fails, never skips).
    explicit Olad(std::uint32_t universe = 1);
    ~Olad();
    Olad(const Olad&) = delete;
    Olad& operator=(const Olad&) = delete;

    // Starts olad and waits until it answers at its port (raises if it never does).
    void Start();
    // SIGTERM by pid, and wait for its end.
    void Stop();
    void Pause();   // SIGSTOP: hung
    void Resume();  // SIGCONT

    bool running() const { return process_ != nullptr; }
    pid_t pid() const;
    std::uint16_t port() const { return port_; }
    std::uint32_t universe() const { return universe_; }
    const std::string& config_folder() const { return config_; }
    std::string Log() const;

    // The plugins whose configuration files enable them, by file name ("ola-dummy.conf").
    std::vector<std::string> EnabledPluginFiles() const;
    // Every internet socket of the olad process, as "<proto> <local> <remote>", with a
    // verdict: all of them bound to and talking with loopback only.
    std::vector<std::string> InternetSockets() const;
    bool OnlyLoopbackSockets() const;

    // Every network and hardware plugin of olad 0.10.9, by its configuration file.
    static const std::vector<std::string>& DisabledPlugins();

  private:
    bool Launch();  // false when olad ended before it answered

    std::uint32_t universe_;
    bool started_before_ = false;
    std::uint16_t port_ = 0;
    TempFolder temp_;
    std::string config_;
    std::unique_ptr<ChildProcess> process_;
};

// A free TCP port on loopback, as the kernel hands one out.
std::uint16_t FreeLoopbackPort();

}  // namespace tessaro::testing
