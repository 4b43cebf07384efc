#pragma once
// Which MIDI ports are there now, as the back ends themselves report it: a port counts as
// gone only when its back end says so, never because one look failed. Each port carries an
// identity that changes when it goes and comes back, however quickly, even by the same
// name.
//
// Real implementation: a JACK client and an ALSA sequencer client that live as long as the
// program and listen to their servers' notices (platform/midi/port_monitor.h). Tests use
// the virtual MIDI system's ports (platform/midi/virtual_midi_system.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui_post.h"

namespace tessaro::platform {

struct PresentPort {
    std::string name;            // the product name, as the components select it
    std::uint64_t identity = 0;  // new each time the port appears
};

struct PresentPorts {
    std::vector<PresentPort> inputs, outputs;
};

class MidiPresence {
  public:
    virtual ~MidiPresence() = default;
    // The ports as last reported. Any thread; never waits on the system.
    virtual PresentPorts Ports() const = 0;
    // After every change, `msg` is posted to `target` (from the back end's thread). One
    // watcher at a time; nullptr stops the posts, and once it returns none is under way.
    virtual void SetWatcher(PostTarget* target, std::uint32_t msg) = 0;
};

}  // namespace tessaro::platform
