#pragma once
// One JACK client for the program's whole run that keeps a PortTable up to date from the
// server's own notices: ports registered, unregistered and renamed, clients gone, the
// server shut down. It has no process callback and no ports, so it costs the server
// nothing per cycle. Without a server it tries again every few seconds on its own thread; with
// one, a small request as often tells it the server has gone where the notice of it did not come.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/midi/port_table.h"

namespace tessaro::platform {

class JackPortWatch {
  public:
    // Returns once the first attempt to reach the server is over.
    JackPortWatch(PortTable& table, std::string client_name,
                  std::chrono::milliseconds retry = std::chrono::seconds(2));
    ~JackPortWatch();
    JackPortWatch(const JackPortWatch&) = delete;
    JackPortWatch& operator=(const JackPortWatch&) = delete;

    // Whether the client is with a server now.
    bool Connected() const { return connected_.load(); }
    // How many times it has reached a server so far: clients made under an earlier count
    // belong to a server that went away.
    std::uint64_t Connections() const { return connections_.load(); }

  private:
    void Run();
    bool Connect();  // on the watch's thread
    void Disconnect(bool server_gone);
    void ListAll();
    bool ServerAnswers();

    static void OnPortRegistration(jack_port_id_t id, int registered, void* self);
    static void OnPortRename(jack_port_id_t id, const char* old_name, const char* new_name,
                             void* self);
    static void OnClientRegistration(const char* name, int registered, void* self);
    static void OnShutdown(void* self);

    PortTable& table_;
    const std::string client_name_;
    const std::chrono::milliseconds retry_;
    jack_client_t* client_ = nullptr;
    std::atomic<bool> connected_{false};
    std::atomic<std::uint64_t> connections_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool server_gone_ = false;
    bool first_attempt_done_ = false;
    std::thread thread_;  // last: starts when everything above exists
};

}  // namespace tessaro::platform
