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
    // Waits until the server has begun `cycles` more process cycles, `limit` is over or no
    // server is there. A message a port wrote before the call has then reached its readers,
    // even one the server runs ahead of the writer in a cycle, which takes it a cycle late.
    void WaitForCycles(int cycles, std::chrono::milliseconds limit);

  private:
    // What the threads of one of the watch's JACK clients reach it through. A client left
    // behind with its server gone may still call, even late and after the watch is gone: its
    // link is cut then, and left behind with it.
    struct ClientLink {
        ClientLink();
        ~ClientLink();
        // The watch's handling of JACK's notices, on JACK's notification thread.
        void PortRegistered(jack_port_id_t id, int registered);
        void PortRenamed(jack_port_id_t id, const char* new_name);
        void ClientRegistered(const char* name, int registered);
        std::mutex mutex;
        JackPortWatch* watch = nullptr;  // none once cut
        jack_client_t* client = nullptr;
        // The server's notice of its end may come on a thread libjack cancels at any point:
        // all it does is write here.
        int shutdown_fd = -1;
    };

    void Run();
    bool Connect();  // on the watch's thread
    void Disconnect(bool server_gone);
    void ListAll();
    bool ServerAnswers();
    // Until the retry period is over, the server's notice of its end comes, or the watch
    // is to stop.
    enum class Woken { Timeout, ServerGone, Stop };
    Woken Wait();

    static void OnPortRegistration(jack_port_id_t id, int registered, void* link);
    static void OnPortRename(jack_port_id_t id, const char* old_name, const char* new_name,
                             void* link);
    static void OnClientRegistration(const char* name, int registered, void* link);
    static void OnShutdown(void* link);

    PortTable& table_;
    const std::string client_name_;
    const std::chrono::milliseconds retry_;
    // The watch's thread's own; other threads read the server's clock through it under
    // client_mutex_, which the watch's thread holds while it sets or clears it.
    jack_client_t* client_ = nullptr;
    std::mutex client_mutex_;
    ClientLink* link_ = nullptr;
    std::atomic<bool> connected_{false};
    std::atomic<std::uint64_t> connections_{0};

    int stop_fd_ = -1;
    std::mutex mutex_;
    std::condition_variable first_attempt_;
    bool first_attempt_done_ = false;
    std::thread thread_;  // last: starts when everything above exists
};

}  // namespace tessaro::platform
