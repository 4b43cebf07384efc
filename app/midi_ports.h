#pragma once
// The operations the main window needs of its MIDI input and output components, so that
// connecting, listing ports and draining the input queue can run against test doubles.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/services.h"

namespace tessaro {

// One received short message (a system-exclusive event arrives as status 240, data 0 0).
struct MidiInputEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

// TMidiInput as the main window uses it. Every operation except Open may raise.
class MidiInputPort {
  public:
    virtual ~MidiInputPort() = default;
    virtual int DeviceCount() const = 0;
    virtual void SetDeviceID(int n) = 0;
    virtual void SetProductName(const std::string& name) = 0;  // selects the port by name
    virtual std::string ProductName() const = 0;
    virtual void Open() = 0;  // failure only through the state
    virtual void Start() = 0;
    virtual void Close() = 0;
    // Stops reception and discards queued events at once; the step it returns closes the
    // port and may run on another thread (none when nothing is open).
    virtual std::function<void()> Detach() = 0;
    virtual int PendingCount() const = 0;
    virtual std::unique_ptr<MidiInputEvent> TakeEvent() = 0;  // none when the queue is empty
    // Called on the user-interface thread when events are waiting.
    virtual void SetOnMidiInput(std::function<void()> handler) = 0;
    // Called on the user-interface thread once per message lost to a full queue; the
    // events handler runs after the losses are reported.
    virtual void SetOnOverflow(std::function<void()> handler) { (void)handler; }
};

// The product names of the installed input and output ports, as the components select them,
// and beside each name its port's identity, which is new each time the port appears (0
// where the system cannot tell).
struct MidiPortList {
    std::vector<std::string> inputs, outputs;
    std::vector<std::uint64_t> input_ids, output_ids;
};
using MidiPortLister = std::function<MidiPortList()>;

// While it lives, the system's notices that ports came or went reach the user-interface
// thread.
class MidiPortWatch {
  public:
    virtual ~MidiPortWatch() = default;
};
// Starts a watch that calls `changed` on the user-interface thread after each notice.
using MidiPortWatcher =
    std::function<std::unique_ptr<MidiPortWatch>(std::function<void()> changed)>;

// Creates the input component; raises (e.g. "Invalid device ID") when no input port exists.
// Made on the user-interface thread; it may then be opened on another thread before it is
// handed back.
using MidiInputFactory = std::function<std::unique_ptr<MidiInputPort>()>;

// TMidiOutput as the main window uses it: MidiOutput1.
class MidiOutputPort : public ShortMessageOutput {
  public:
    virtual void SetProductName(const std::string& name) = 0;  // raises when not installed
    virtual bool Open() = 0;
    virtual bool Close() = 0;
};

}  // namespace tessaro
