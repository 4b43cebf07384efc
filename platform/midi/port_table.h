#pragma once
// The MIDI ports the back ends have reported, kept up to date by their watchers
// (jack_port_watch.h, alsa_port_watch.h) from any thread. Every port that appears gets a
// new identity, so a port that goes and comes back by the same name is told apart. The
// program's own ports are left out.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi_presence.h"

namespace tessaro::platform {

enum class MidiBackEnd : std::uint8_t { Alsa, Jack };

struct ListedPort {
    MidiBackEnd back_end = MidiBackEnd::Jack;
    std::string raw;   // the back end's own name, as RtMidi lists it
    std::string name;  // the product name
    std::uint64_t identity = 0;
};

class PortTable : public MidiPresence {
  public:
    // Ports named "<own_client>:..." or "<own_client>-...:..." are the program's own.
    explicit PortTable(std::string own_client);

    // `key` is the back end's own handle of the port; `readable`: the port sends (it is an
    // input for us), else it receives. A key already listed is left as it is.
    void Add(MidiBackEnd back_end, std::uint64_t key, const std::string& raw, bool readable);
    void Remove(MidiBackEnd back_end, std::uint64_t key);
    // A port whose name changed counts as another port.
    void Rename(MidiBackEnd back_end, std::uint64_t key, const std::string& raw);
    // Every port of a client that ended, found by its name ("client:").
    void RemoveClient(MidiBackEnd back_end, const std::string& client);
    // The back end went away (a JACK server that shut down).
    void RemoveAll(MidiBackEnd back_end);
    // After a back end lost notices: every port of it whose key is not in `keys` is gone.
    void RemoveAllBut(MidiBackEnd back_end, const std::vector<std::uint64_t>& keys);
    bool Has(MidiBackEnd back_end, std::uint64_t key) const;
    // Whether the port that got `identity` is still listed.
    bool HasIdentity(std::uint64_t identity) const;

    // The inputs or the outputs, in the order they appeared, with their product names.
    std::vector<ListedPort> List(bool inputs) const;

    PresentPorts Ports() const override;
    void SetWatcher(PostTarget* target, std::uint32_t msg) override;

  private:
    struct Entry {
        MidiBackEnd back_end;
        std::uint64_t key;
        std::string raw;
        bool readable;
        std::uint64_t identity;
    };
    bool IsOwn(const std::string& raw) const;
    void Changed();

    const std::string own_client_;
    mutable std::mutex mutex_;  // entries_, next_identity_
    std::vector<Entry> entries_;
    std::uint64_t next_identity_ = 1;
    std::mutex watcher_mutex_;  // held while posting, so that SetWatcher(nullptr) waits
    PostTarget* target_ = nullptr;
    std::uint32_t msg_ = 0;
};

}  // namespace tessaro::platform
