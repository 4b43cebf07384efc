#pragma once
// A JACK client of the tests that only watches: it counts the connections made and
// broken to the ports of one client, and the clients that register on the server.

#include <jack/jack.h>

#include <atomic>
#include <string>

namespace tessaro::testing {

class JackObserver {
  public:
    // Watches the connections of the ports "<client>:...".
    explicit JackObserver(const std::string& client);
    ~JackObserver();
    JackObserver(const JackObserver&) = delete;
    JackObserver& operator=(const JackObserver&) = delete;

    bool ok() const { return client_ != nullptr; }
    int connects() const { return connects_.load(); }
    int disconnects() const { return disconnects_.load(); }
    int clients_registered() const { return clients_.load(); }
    void Reset();

  private:
    static void OnConnect(jack_port_id_t a, jack_port_id_t b, int connect, void* self);
    static void OnClient(const char* name, int registered, void* self);
    bool Watched(jack_port_id_t id) const;

    const std::string prefix_;
    jack_client_t* client_ = nullptr;
    std::atomic<int> connects_{0}, disconnects_{0}, clients_{0};
};

}  // namespace tessaro::testing
