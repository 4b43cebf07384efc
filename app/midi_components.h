#pragma once
// The main window's MIDI input and output components (TMidiInput, TMidiOutput) behind the
// operations it uses of them.

#include <memory>

#include "app/midi_ports.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"

namespace tessaro {

class MidiInputComponent : public MidiInputPort {
  public:
    // Raises "Invalid device ID" when the system has no input port.
    // The program's ring is the largest the component allows (5461 items, 64 KiB): a bank of
    // faders swept at once sends thousands of messages within milliseconds, and none may be
    // lost while the user-interface thread is busy for a moment.
    MidiInputComponent(platform::MidiSystem& system, platform::UiThread& ui) : input_(system, ui) {
        input_.SetCapacity(TEventRing::kMaxCapacity);
    }

    int DeviceCount() const override { return input_.DeviceCount(); }
    void SetDeviceID(int n) override { input_.SetDeviceID(n); }
    void SetProductName(const std::string& name) override { input_.SetProductName(name); }
    std::string ProductName() const override { return input_.ProductName(); }
    void Open() override { input_.Open(); }
    void Start() override { input_.Start(); }
    void Close() override { input_.Close(); }
    std::function<void()> Detach() override { return input_.Detach(); }
    int PendingCount() const override { return input_.PendingCount(); }
    std::unique_ptr<MidiInputEvent> TakeEvent() override;
    void SetOnMidiInput(std::function<void()> handler) override {
        input_.OnMidiInput = std::move(handler);
    }
    void SetOnOverflow(std::function<void()> handler) override {
        input_.OnOverflow = std::move(handler);
    }

    TMidiInput& component() { return input_; }

  private:
    TMidiInput input_;
};

class MidiOutputComponent : public MidiOutputPort {
  public:
    MidiOutputComponent(platform::MidiSystem& system, platform::UiThread& ui)
        : output_(system, ui) {}

    void SetProductName(const std::string& name) override { output_.SetProductName(name); }
    bool Open() override { return output_.Open(); }
    bool Close() override { return output_.Close(); }
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        output_.SendShort(status, data1, data2);
    }

    TMidiOutput& component() { return output_; }

  private:
    TMidiOutput output_;
};

// Lists the system's ports by the names the components select them by: from the system's
// notices where it gives them, else by counting them.
MidiPortLister MidiPortsOf(platform::MidiSystem& system);

// The system's notices of ports coming and going, on the user-interface thread; none where
// the system gives no notices.
MidiPortWatcher MidiPortWatcherOf(platform::MidiSystem& system, platform::UiThread& ui);

// Creates MidiInput1 on the system's ports.
MidiInputFactory MidiInputComponents(platform::MidiSystem& system, platform::UiThread& ui);

}  // namespace tessaro
