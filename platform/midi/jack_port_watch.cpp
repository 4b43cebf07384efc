#include "platform/midi/jack_port_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/midi/jack_cancel.h"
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

// Links of clients left behind, kept for the rest of the run: their clients may call
// through them until the process ends.
void LeaveBehind(void* link) {
    static auto* mutex = new std::mutex;
    static auto* links = new std::vector<void*>;
    std::lock_guard lock(*mutex);
    links->push_back(link);
}

}  // namespace

JackPortWatch::ClientLink::ClientLink() : shutdown_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

JackPortWatch::ClientLink::~ClientLink() {
    if (shutdown_fd >= 0) close(shutdown_fd);
}

JackPortWatch::JackPortWatch(PortTable& table, std::string client_name,
                             std::chrono::milliseconds retry)
    : table_(table),
      client_name_(std::move(client_name)),
      retry_(retry),
      stop_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { Run(); }) {
    std::unique_lock lock(mutex_);
    first_attempt_.wait(lock, [this] { return first_attempt_done_; });
}

JackPortWatch::~JackPortWatch() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
    thread_.join();
    if (stop_fd_ >= 0) close(stop_fd_);
}

JackPortWatch::Woken JackPortWatch::Wait() {
    pollfd fds[2] = {{stop_fd_, POLLIN, 0}, {link_ ? link_->shutdown_fd : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(retry_.count()));
    if (ready < 0 && errno == EINTR) return Woken::Timeout;
    // Without its eventfd the watch could not be stopped: it stops at once.
    if (ready < 0 || stop_fd_ < 0 || (fds[0].revents & POLLIN) != 0) return Woken::Stop;
    return (fds[1].revents & POLLIN) != 0 ? Woken::ServerGone : Woken::Timeout;
}

void JackPortWatch::Run() {
    for (bool first = true;; first = false) {
        if (client_ == nullptr) {
            const bool ok = Connect();
            if (first) {
                std::lock_guard lock(mutex_);
                first_attempt_done_ = true;
                first_attempt_.notify_all();
            }
            if (!ok) {
                if (Wait() == Woken::Stop) break;
                continue;
            }
        }
        const Woken woken = Wait();
        if (woken == Woken::Stop) break;
        // The server's notice of its end does not always come: one small request every
        // few seconds tells too.
        if (woken == Woken::ServerGone || !ServerAnswers()) Disconnect(true);
    }
    Disconnect(false);
}

bool JackPortWatch::Connect() {
    SilenceBackEnds();
    jack_status_t status{};
    jack_client_t* client = jack_client_open(client_name_.c_str(), JackNoStartServer, &status);
    if (client == nullptr) return false;
    auto* link = new ClientLink;
    if (link->shutdown_fd < 0) {
        delete link;
        jack_client_close(client);
        return false;
    }
    link->watch = this;
    link->client = client;
    jack_set_port_registration_callback(client, &JackPortWatch::OnPortRegistration, link);
    jack_set_port_rename_callback(client, &JackPortWatch::OnPortRename, link);
    jack_set_client_registration_callback(client, &JackPortWatch::OnClientRegistration, link);
    jack_on_shutdown(client, &JackPortWatch::OnShutdown, link);
    if (jack_activate(client) != 0) {
        jack_client_close(client);  // its threads have ended: nothing calls through the link
        delete link;
        return false;
    }
    {
        std::lock_guard lock(client_mutex_);
        client_ = client;
    }
    link_ = link;
    connections_.fetch_add(1);
    connected_.store(true);
    ListAll();
    return true;
}

void JackPortWatch::Disconnect(bool server_gone) {
    if (client_ == nullptr) return;
    connected_.store(false);
    jack_client_t* const client = client_;
    {
        std::lock_guard lock(client_mutex_);
        client_ = nullptr;
    }
    {
        // Waits for a notice being handled; later ones change nothing.
        std::lock_guard lock(link_->mutex);
        link_->watch = nullptr;
    }
    // libjack can crash closing a client whose server has gone, when another client of the
    // process is there too: such a client is left as it is with its link, and a new one
    // made for the next server.
    if (server_gone) {
        LeaveBehind(link_);
    } else {
        jack_deactivate(client);
        jack_client_close(client);
        delete link_;
    }
    link_ = nullptr;
    table_.RemoveAll(MidiBackEnd::Jack);
}

void JackPortWatch::WaitForCycles(int cycles, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The frame count at the start of the server's current cycle, from its shared memory:
    // it moves on only when a cycle runs. Nothing without a server.
    const auto cycle_start = [this]() -> std::optional<std::pair<jack_nframes_t, jack_nframes_t>> {
        std::lock_guard lock(client_mutex_);
        if (client_ == nullptr || !connected_.load()) return std::nullopt;
        return std::pair{jack_last_frame_time(client_), jack_get_buffer_size(client_)};
    };
    const auto first = cycle_start();
    if (!first || first->second == 0) return;
    const jack_nframes_t wanted = static_cast<jack_nframes_t>(cycles) * first->second;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = cycle_start();
        // Frame counts wrap: the difference does not.
        if (!now || static_cast<jack_nframes_t>(now->first - first->first) >= wanted) return;
    }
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
// own copy of the graph, and only while the link is whole. libjack cancels the thread when
// a client closes: the handling is never cut.
void JackPortWatch::OnPortRegistration(jack_port_id_t id, int registered, void* arg) {
    WithCancelDeferred([&] { static_cast<ClientLink*>(arg)->PortRegistered(id, registered); });
}

void JackPortWatch::OnPortRename(jack_port_id_t id, const char*, const char* new_name, void* arg) {
    WithCancelDeferred([&] { static_cast<ClientLink*>(arg)->PortRenamed(id, new_name); });
}

void JackPortWatch::OnClientRegistration(const char* name, int registered, void* arg) {
    WithCancelDeferred([&] { static_cast<ClientLink*>(arg)->ClientRegistered(name, registered); });
}

void JackPortWatch::ClientLink::PortRegistered(jack_port_id_t id, int registered) {
    std::lock_guard lock(mutex);
    if (watch == nullptr) return;
    const jack_port_t* port = jack_port_by_id(client, id);
    if (port == nullptr) return;
    PortTable& table = watch->table_;
    if (registered == 0) {
        table.Remove(MidiBackEnd::Jack, KeyOf(port));
        return;
    }
    const char* name = jack_port_name(port);
    if (name == nullptr || !IsMidi(port)) return;
    table.Add(MidiBackEnd::Jack, KeyOf(port), name,
              (jack_port_flags(port) & JackPortIsOutput) != 0);
}

void JackPortWatch::ClientLink::PortRenamed(jack_port_id_t id, const char* new_name) {
    std::lock_guard lock(mutex);
    if (watch == nullptr) return;
    const jack_port_t* port = jack_port_by_id(client, id);
    if (port == nullptr || new_name == nullptr) return;
    watch->table_.Rename(MidiBackEnd::Jack, KeyOf(port), new_name);
}

void JackPortWatch::ClientLink::ClientRegistered(const char* name, int registered) {
    std::lock_guard lock(mutex);
    if (watch == nullptr) return;
    if (registered == 0 && name != nullptr) watch->table_.RemoveClient(MidiBackEnd::Jack, name);
}

// The server is gone: every JACK port with it. Written as a signal handler must be: the
// watch's thread lets go of the client, empties the table and waits for a server again.
void JackPortWatch::OnShutdown(void* arg) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written =
        write(static_cast<ClientLink*>(arg)->shutdown_fd, &one, sizeof one);
}

}  // namespace tessaro::platform
