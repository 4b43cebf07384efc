#pragma once
// SIGTERM and SIGINT end the stand-in; SIGUSR1 toggles "hung". The signals are blocked
// and read from a signalfd, so they are handled between messages, never inside one.

namespace tessaro::ljsim {

class SimSignals {
  public:
    // Blocks the signals for the whole process: call before any thread starts.
    SimSignals();
    ~SimSignals();
    SimSignals(const SimSignals&) = delete;
    SimSignals& operator=(const SimSignals&) = delete;

    int fd() const { return fd_; }
    // Takes every waiting signal.
    void Drain();
    // Blocks until a signal arrives, then takes it.
    void Wait();

    bool terminate = false;
    bool hung = false;

  private:
    int fd_ = -1;
};

}  // namespace tessaro::ljsim
