#pragma once
// How the desktop ends the program from outside on Linux and macOS. SIGTERM and SIGHUP (the
// session ends, the terminal goes away) close the main window as the operator would, with
// its closing steps; SIGINT (Ctrl+C in the starting terminal) is "Exit". The signal handler
// only writes the signal's number to a socket; the user-interface thread does the rest.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tessaro {

class EndSignals : public QObject {
    Q_OBJECT
  public:
    // One instance per process; `close` and `exit` run on the user-interface thread.
    EndSignals(std::function<void()> close, std::function<void()> exit);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

  private:
    void Take();

    std::function<void()> close_;
    std::function<void()> exit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tessaro
