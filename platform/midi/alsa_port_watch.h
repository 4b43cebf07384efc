#pragma once
// One ALSA sequencer client for the program's whole run that keeps a PortTable up to date
// from the sequencer's announce port (ports and clients started, changed, ended), read on
// its own thread. Without a sequencer (no /dev/snd/seq) it does nothing and says nothing.

#include <atomic>
#include <string>
#include <thread>

#include "platform/midi/port_table.h"

struct _snd_seq;

namespace tessaro::platform {

class AlsaPortWatch {
  public:
    // The ports there are now are listed before this returns.
    AlsaPortWatch(PortTable& table, const std::string& client_name);
    ~AlsaPortWatch();
    AlsaPortWatch(const AlsaPortWatch&) = delete;
    AlsaPortWatch& operator=(const AlsaPortWatch&) = delete;

    // Whether the sequencer could be reached.
    bool Running() const { return seq_ != nullptr; }

  private:
    void Run();
    void ListAll();
    void Look(int client, int port);  // (re)reads one port
    void ForgetClient(int client);

    PortTable& table_;
    _snd_seq* seq_ = nullptr;
    int stop_fd_ = -1;
    std::thread thread_;
};

}  // namespace tessaro::platform
