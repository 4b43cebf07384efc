/*
 * Opens a JACK client that never starts a server, registers a port-connect and a
 * client-registration callback, and counts what they report on atomics the test thread reads.
 * OnConnect counts a connect or a disconnect only when either end's full name begins with
 * "<client>:"; OnClient counts registrations and ignores departures. If opening or activating
 * fails, client_ stays null, so ok() is false and the destructor does nothing. Reset zeroes the
 * counts between a test's phases.
 */
#include "tests/midi/jack_observer.h"

namespace tessaro::testing {

JackObserver::JackObserver(const std::string& client) : prefix_(client + ":") {
    jack_status_t status{};
    client_ = jack_client_open("test-observer", JackNoStartServer, &status);
    if (client_ == nullptr) return;
    jack_set_port_connect_callback(client_, &JackObserver::OnConnect, this);
    jack_set_client_registration_callback(client_, &JackObserver::OnClient, this);
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

JackObserver::~JackObserver() {
    if (client_ == nullptr) return;
    jack_deactivate(client_);
    jack_client_close(client_);
}

void JackObserver::Reset() {
    connects_ = 0;
    disconnects_ = 0;
    clients_ = 0;
}

bool JackObserver::Watched(jack_port_id_t id) const {
    const jack_port_t* port = jack_port_by_id(client_, id);
    const char* name = port != nullptr ? jack_port_name(port) : nullptr;
    // rfind from position 0 matches only at the start, so "x:" does not match "ax:midi".
    return name != nullptr && std::string(name).rfind(prefix_, 0) == 0;
}

void JackObserver::OnConnect(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
    auto* self = static_cast<JackObserver*>(arg);
    if (!self->Watched(a) && !self->Watched(b)) return;
    (connect != 0 ? self->connects_ : self->disconnects_).fetch_add(1);
}

void JackObserver::OnClient(const char*, int registered, void* arg) {
    if (registered != 0) static_cast<JackObserver*>(arg)->clients_.fetch_add(1);
}

}  // namespace tessaro::testing
