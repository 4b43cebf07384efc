#pragma once
// TMidiInput: one MIDI input port. Received messages are queued by the system's MIDI
// thread in a fixed ring, which wakes the user-interface thread when it stops being empty;
// there OnMidiInput runs and the events are taken out one by one with TakeEvent. A
// handler that stops with events left (an error) is called again from the event loop, so
// every queued event reaches it, in order. Lost items are counted and reported one
// OnOverflow call each; then OnMidiInput runs once more, and the latest value of each
// control change and pitch bend that was lost waits to be taken, so that a fader ends
// where the surface left it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/event_ring.h"
#include "midi/midi_callback.h"
#include "midi/midi_errors.h"
#include "midi/miditype.h"
#include "platform/midi_system.h"
#include "platform/ui_post.h"

namespace tessaro {

class TMidiInput {
  public:
    // Selects port 0; raises "Invalid device ID" when there is no input port.
    TMidiInput(platform::MidiSystem& system, platform::UiThread& ui);
    ~TMidiInput();
    TMidiInput(const TMidiInput&) = delete;
    TMidiInput& operator=(const TMidiInput&) = delete;

    // Number of input ports found at construction.
    std::uint16_t DeviceCount() const { return device_count_; }

    // Refused while open.
    void SetDeviceID(int id);
    std::uint16_t DeviceID() const { return device_id_; }
    void SetProductName(const std::string& name);
    const std::string& ProductName() const { return product_name_; }

    // Takes effect at the next Open; kept within 1..TEventRing::kMaxCapacity.
    void SetCapacity(std::uint16_t capacity);
    std::uint16_t Capacity() const { return capacity_; }
    // The last system result code.
    std::uint16_t Error() const { return error_; }
    void SetSysexBufferSize(std::uint16_t size);
    std::uint16_t SysexBufferSize() const { return sysex_buffer_size_; }
    void SetSysexBufferCount(std::uint16_t count);
    std::uint16_t SysexBufferCount() const { return sysex_buffer_count_; }
    // Effective at once, also while open.
    void SetSysexOnly(bool sysex_only);
    bool SysexOnly() const { return sysex_only_; }

    // On the user-interface thread: events are waiting / an event was lost.
    std::function<void()> OnMidiInput;
    std::function<void()> OnOverflow;

    // Never raises; on failure the component stays closed and Error() holds the code.
    void Open();
    // Starts reception when open; raises on a system error.
    void Start();
    // Stops and closes the port and discards queued events; does nothing when closed.
    void Close();
    bool IsOpen() const { return open_; }
    // Close in two halves, for a caller that closes the port on another thread (closing
    // may wait on the system): this stops reception and discards queued events at once, as
    // Close does; the step it returns closes the port and may run on any one thread, also
    // after the component is gone. None when closed. Raises as Close does.
    std::function<void()> Detach();

    std::uint16_t PendingCount() const;
    // The oldest queued event, or null when closed or empty.
    std::unique_ptr<TMyMidiEvent> TakeEvent();

    std::string ErrorText(std::uint16_t code) const;

  private:
    void OnWake();
    void Check(platform::MidiResult result);  // stores the code; raises its text
    void ReleaseBuffers();

    platform::MidiSystem& system_;
    std::uint16_t device_count_ = 0;
    std::uint16_t device_id_ = 0;
    std::string product_name_;
    std::uint16_t capacity_ = TEventRing::kDefaultCapacity;
    std::uint16_t error_ = 0;
    std::uint16_t sysex_buffer_size_ = 4096;
    std::uint16_t sysex_buffer_count_ = 16;
    bool sysex_only_ = false;
    bool open_ = false;

    platform::MidiHandle handle_ = 0;
    std::unique_ptr<TEventRing> ring_;
    std::unique_ptr<TLostControls> lost_controls_;
    std::deque<std::uint32_t> recovered_;  // lost controls' latest values, after the ring's
    // Ring items queued before the lost values were taken: older than them, handed out
    // first. An item queued after may be a newer value of the same control, so it follows.
    std::size_t ring_ahead_ = 0;
    std::unique_ptr<TCallbackInfo> callback_;
    std::vector<std::unique_ptr<TMyMidiHdr>> buffers_;
    std::uint32_t taken_ = 0;                     // events taken so far
    std::unique_ptr<platform::WakeTarget> wake_;  // destroyed first: drops an unhandled raise
};

}  // namespace tessaro
