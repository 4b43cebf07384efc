#pragma once
// A JACK server of a test's own (dummy back end) that the test starts, ends with the signal
// it chooses, stops for a while (SIGSTOP) and starts again. It ends with the test's process,
// even one that crashed.

#include <sys/types.h>

#include <string>

namespace tessaro::testing {

class PrivateJackServer {
  public:
    explicit PrivateJackServer(std::string name) : name_(std::move(name)) {}
    ~PrivateJackServer() { Stop(); }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    // jackd may refuse to start while another server of this user is starting: tried again.
    bool Start();
    // Ends the server with `signal` and waits for it.
    void Stop(int signal = 15);
    const std::string& name() const { return name_; }

  private:
    bool Spawn();
    bool Answers();
    bool ProbeAnswers() const;

    std::string name_;
    pid_t pid_ = 0;
};

// Points this process's JACK clients at a server of the test's own while it lives.
class DefaultJackServer {
  public:
    explicit DefaultJackServer(const std::string& name);
    ~DefaultJackServer();

  private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace tessaro::testing
