/*
 * Keeps a PortTable in step with the ALSA sequencer. The constructor opens a nonblocking input
 * client, connects its own hidden port to the system announce port, lists every existing port,
 * then starts a thread that reads announcements. Each port has two keys: one for its readable
 * side, and the same key with the top bit set for its writable side. Look adds, renames or removes
 * each side from the port's current type and capabilities. The destructor signals a stop eventfd
 * the thread polls, then joins it. If any setup step fails, seq_ stays null and no thread runs.
 */
#include "platform/midi/alsa_port_watch.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/midi/quiet_back_ends.h"

namespace tessaro::platform {

namespace {

constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr std::uint64_t kWriteSide = 1ull << 63;

// Puts the client above the low 16 bits and the port in them. Client 20, port 0 gives 1310720;
// client 128, port 1 gives 8388609.
std::uint64_t KeyOf(int client, int port) {
    return (static_cast<std::uint64_t>(client) << 16) | static_cast<std::uint64_t>(port & 0xFFFF);
}

}  // namespace

AlsaPortWatch::AlsaPortWatch(PortTable& table, const std::string& client_name) : table_(table) {
    SilenceBackEnds();
    // On failure seq_ is reset to null, so Running() reports false and the destructor does
    // nothing.
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
        seq_ = nullptr;
        return;
    }
    snd_seq_set_client_name(seq_, client_name.c_str());
    // The port must accept writes for announce events to reach it; NO_EXPORT hides it, which also
    // keeps Look from listing it.
    const int port = snd_seq_create_simple_port(seq_, "announce",
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Any failure here releases what was opened, so a half-built watch never starts its thread.
    if (port < 0 || stop_fd_ < 0 ||
        snd_seq_connect_from(seq_, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) {
        if (stop_fd_ >= 0) close(stop_fd_);
        stop_fd_ = -1;
        snd_seq_close(seq_);
        seq_ = nullptr;
        return;
    }
    // Listing comes before the thread starts, so this object's calls into the table come from one
    // thread at a time. Announcements arriving meanwhile wait in the sequencer for Run.
    ListAll();
    thread_ = std::thread([this] { Run(); });
}

AlsaPortWatch::~AlsaPortWatch() {
    if (seq_ == nullptr) return;
    // Making the eventfd readable ends Run at its next wake-up; the join must come before closing
    // seq_, which the thread still uses.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stop_fd_, &one, sizeof one);
    thread_.join();
    close(stop_fd_);
    snd_seq_close(seq_);
}

void AlsaPortWatch::Run() {
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    fds[0] = {stop_fd_, POLLIN, 0};
    snd_seq_poll_descriptors(seq_, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    for (;;) {
        // A failed poll, such as one interrupted by a signal, is simply retried; the wait has no
        // timeout.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if ((fds[0].revents & POLLIN) != 0) return;
        snd_seq_event_t* event = nullptr;
        // Reads every queued event without blocking, until the input reports an error such as
        // nothing left.
        for (;;) {
            const int got = snd_seq_event_input(seq_, &event);
            if (got == -ENOSPC) {
                // The sequencer dropped events while this thread was behind: what was
                // announced meanwhile is unknown, so every port is read again.
                ListAll();
                continue;
            }
            if (got < 0 || event == nullptr) break;
            const snd_seq_addr_t& addr = event->data.addr;
            switch (event->type) {
                case SND_SEQ_EVENT_PORT_START:
                case SND_SEQ_EVENT_PORT_CHANGE:
                    Look(addr.client, addr.port);
                    break;
                case SND_SEQ_EVENT_PORT_EXIT:
                    table_.Remove(MidiBackEnd::Alsa, KeyOf(addr.client, addr.port));
                    table_.Remove(MidiBackEnd::Alsa, KeyOf(addr.client, addr.port) | kWriteSide);
                    break;
                case SND_SEQ_EVENT_CLIENT_EXIT:
                    ForgetClient(addr.client);
                    break;
                case SND_SEQ_EVENT_CLIENT_CHANGE: {
                    // A client's new name renames its ports.
                    snd_seq_port_info_t* info = nullptr;
                    snd_seq_port_info_alloca(&info);
                    snd_seq_port_info_set_client(info, addr.client);
                    snd_seq_port_info_set_port(info, -1);
                    // Starting at port -1 makes the query walk every port of the client from the
                    // first.
                    while (snd_seq_query_next_port(seq_, info) >= 0)
                        Look(addr.client, snd_seq_port_info_get_port(info));
                    break;
                }
                default:
                    break;
            }
            event = nullptr;
        }
    }
}

void AlsaPortWatch::ListAll() {
    // Holds both keys of every port that exists now, whether or not Look listed that side.
    std::vector<std::uint64_t> seen;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
        const int c = snd_seq_client_info_get_client(client);
        snd_seq_port_info_set_client(port, c);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq_, port) >= 0) {
            const int p = snd_seq_port_info_get_port(port);
            Look(c, p);
            seen.push_back(KeyOf(c, p));
            seen.push_back(KeyOf(c, p) | kWriteSide);
        }
    }
    // Ports whose end was among the lost events.
    table_.RemoveAllBut(MidiBackEnd::Alsa, seen);
}

// The ports RtMidi lists, named as RtMidi names them ("client:port c:p"); the system
// client (timer, announce) is none of them.
void AlsaPortWatch::Look(int client, int port) {
    if (client == SND_SEQ_CLIENT_SYSTEM) return;
    snd_seq_port_info_t* info = nullptr;
    snd_seq_client_info_t* cinfo = nullptr;
    snd_seq_port_info_alloca(&info);
    snd_seq_client_info_alloca(&cinfo);
    const std::uint64_t key = KeyOf(client, port);
    const std::uint64_t write_key = key | kWriteSide;
    // A port or client already gone by the time of this query has both its keys removed.
    if (snd_seq_get_any_port_info(seq_, client, port, info) < 0 ||
        snd_seq_get_any_client_info(seq_, client, cinfo) < 0) {
        table_.Remove(MidiBackEnd::Alsa, key);
        table_.Remove(MidiBackEnd::Alsa, write_key);
        return;
    }
    const unsigned type = snd_seq_port_info_get_type(info);
    const unsigned caps = snd_seq_port_info_get_capability(info);
    // A side is listed only for a generic MIDI, synth or application port not marked NO_EXPORT.
    const bool listed = (type & (SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH |
                                 SND_SEQ_PORT_TYPE_APPLICATION)) != 0 &&
                        (caps & SND_SEQ_PORT_CAP_NO_EXPORT) == 0;
    // For client 20 named K with port 0 named P, this gives "K:P 20:0".
    std::ostringstream raw;
    raw << snd_seq_client_info_get_name(cinfo) << ':' << snd_seq_port_info_get_name(info) << ' '
        << client << ':' << port;
    // A port both ways is listed on both sides, under a key of its own for each. A change
    // that leaves the name as it was (a new subscriber, say) keeps the port's identity.
    const auto side = [&](std::uint64_t side_key, unsigned needed, bool readable) {
        // A side needs every bit of its capability pair. A port with only read and subscribe-read
        // gets its read key added and its write key removed.
        if (listed && (caps & needed) == needed) {
            table_.Add(MidiBackEnd::Alsa, side_key, raw.str(), readable);
            table_.Rename(MidiBackEnd::Alsa, side_key, raw.str());
        } else {
            table_.Remove(MidiBackEnd::Alsa, side_key);
        }
    };
    side(key, kReadable, true);
    side(write_key, kWritable, false);
}

void AlsaPortWatch::ForgetClient(int client) {
    // Removes both keys of port numbers 0 to 255 of the client, whether or not they were in the
    // table.
    for (int port = 0; port < 256; ++port) {
        table_.Remove(MidiBackEnd::Alsa, KeyOf(client, port));
        table_.Remove(MidiBackEnd::Alsa, KeyOf(client, port) | kWriteSide);
    }
}

}  // namespace tessaro::platform
