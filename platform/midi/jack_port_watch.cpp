#include "platform/midi/jack_port_watch.h"

#include <cstring>

#include "platform/midi/quiet_back_ends.h"

namespace tessaro::platform {

namespace {

// The port handle doubles as its key: JACK hands out the same one for the id in a notice
// and for the name in a listing.
std::uint64_t KeyOf(const jack_port_t* port) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(port));
}

bool IsMidi(const jack_port_t* port) {
    const char* type = jack_port_type(port);
    return type != nullptr && std::strcmp(type, JACK_DEFAULT_MIDI_TYPE) == 0;
}

}  // namespace

JackPortWatch::JackPortWatch(PortTable& table, std::string client_name,
                             std::chrono::milliseconds retry)
    : table_(table),
      client_name_(std::move(client_name)),
      retry_(retry),
      thread_([this] { Run(); }) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return first_attempt_done_; });
}

JackPortWatch::~JackPortWatch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void JackPortWatch::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) break;
        if (client_ == nullptr) {
            lock.unlock();
            const bool ok = Connect();
            lock.lock();
            if (!first_attempt_done_) {
                first_attempt_done_ = true;
                wake_.notify_all();
            }
            if (!ok) {
                wake_.wait_for(lock, retry_, [this] { return stop_; });
                continue;
            }
        }
        // The server's notice of its end does not always come: one small request every
        // few seconds tells too.
        if (!wake_.wait_for(lock, retry_, [this] { return stop_ || server_gone_; })) {
            lock.unlock();
            const bool answers = ServerAnswers();
            lock.lock();
            if (!answers) {
                table_.RemoveAll(MidiBackEnd::Jack);
                server_gone_ = true;
            }
        }
        if (server_gone_) {
            server_gone_ = false;
            lock.unlock();
            Disconnect(true);
            lock.lock();
        }
    }
    lock.unlock();
    Disconnect(false);
}

bool JackPortWatch::Connect() {
    SilenceBackEnds();
    jack_status_t status{};
    jack_client_t* client = jack_client_open(client_name_.c_str(), JackNoStartServer, &status);
    if (client == nullptr) return false;
    client_ = client;
    jack_set_port_registration_callback(client, &JackPortWatch::OnPortRegistration, this);
    jack_set_port_rename_callback(client, &JackPortWatch::OnPortRename, this);
    jack_set_client_registration_callback(client, &JackPortWatch::OnClientRegistration, this);
    jack_on_shutdown(client, &JackPortWatch::OnShutdown, this);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        client_ = nullptr;
        return false;
    }
    connections_.fetch_add(1);
    connected_.store(true);
    ListAll();
    return true;
}

void JackPortWatch::Disconnect(bool server_gone) {
    if (client_ == nullptr) return;
    connected_.store(false);
    // libjack can crash closing a client whose server has gone, when another client of the
    // process is there too: such a client is left as it is, and a new one made for the next
    // server.
    if (!server_gone) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    client_ = nullptr;
    table_.RemoveAll(MidiBackEnd::Jack);
}

bool JackPortWatch::ServerAnswers() {
    char* uuid = jack_get_uuid_for_client_name(client_, jack_get_client_name(client_));
    if (uuid == nullptr) return false;
    jack_free(uuid);
    return true;
}

// Ports that existed before the notices began; one that is also announced is kept once.
void JackPortWatch::ListAll() {
    const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, 0);
    if (names == nullptr) return;
    for (const char** name = names; *name != nullptr; ++name) {
        const jack_port_t* port = jack_port_by_name(client_, *name);
        if (port == nullptr) continue;
        table_.Add(MidiBackEnd::Jack, KeyOf(port), *name,
                   (jack_port_flags(port) & JackPortIsOutput) != 0);
    }
    jack_free(names);
}

// JACK's notification thread, not its process thread: these look only at the client's
// own copy of the graph.
void JackPortWatch::OnPortRegistration(jack_port_id_t id, int registered, void* arg) {
    auto* self = static_cast<JackPortWatch*>(arg);
    const jack_port_t* port = jack_port_by_id(self->client_, id);
    if (port == nullptr) return;
    if (registered == 0) {
        self->table_.Remove(MidiBackEnd::Jack, KeyOf(port));
        return;
    }
    const char* name = jack_port_name(port);
    if (name == nullptr || !IsMidi(port)) return;
    self->table_.Add(MidiBackEnd::Jack, KeyOf(port), name,
                     (jack_port_flags(port) & JackPortIsOutput) != 0);
}

void JackPortWatch::OnPortRename(jack_port_id_t id, const char*, const char* new_name, void* arg) {
    auto* self = static_cast<JackPortWatch*>(arg);
    const jack_port_t* port = jack_port_by_id(self->client_, id);
    if (port == nullptr || new_name == nullptr) return;
    self->table_.Rename(MidiBackEnd::Jack, KeyOf(port), new_name);
}

void JackPortWatch::OnClientRegistration(const char* name, int registered, void* arg) {
    auto* self = static_cast<JackPortWatch*>(arg);
    if (registered == 0 && name != nullptr) self->table_.RemoveClient(MidiBackEnd::Jack, name);
}

// The server is gone: every JACK port with it. The watch's thread lets go of the client
// and waits for a server again.
void JackPortWatch::OnShutdown(void* arg) {
    auto* self = static_cast<JackPortWatch*>(arg);
    self->connected_.store(false);
    self->table_.RemoveAll(MidiBackEnd::Jack);
    {
        std::lock_guard lock(self->mutex_);
        self->server_gone_ = true;
    }
    self->wake_.notify_all();
}

}  // namespace tessaro::platform
