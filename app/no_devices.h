#pragma once
// What the program uses where this platform offers no MIDI port or no LJ link yet: no
// input component can be created, the output opens nothing, LJ is never found.

#include <memory>
#include <string>

#include "app/midi_ports.h"
#include "platform/window_messages.h"

namespace tessaro {

// Raises "Invalid device ID", as the input component does when no input port exists.
std::unique_ptr<MidiInputPort> CreateNoMidiInput();

class NoMidiOutput : public MidiOutputPort {
  public:
    void SetProductName(const std::string& name) override;  // raises: nothing is installed
    bool Open() override { return false; }
    bool Close() override { return false; }
    void SendShort(std::uint8_t, std::uint8_t, std::uint8_t) override;  // raises
};

class NoLinkWindowMessages : public platform::WindowMessages {
  public:
    WindowHandle FindWindow(std::string_view) override { return 0; }
    std::int32_t SendMessage(WindowHandle, std::uint32_t, std::int32_t, std::int32_t) override {
        return 0;
    }
    std::int32_t SendCopyData(WindowHandle, WindowHandle, const platform::CopyData&) override {
        return 0;
    }
    WindowHandle CreateLocalWindow(std::string_view, platform::WindowReceiver*) override {
        return ++last_;
    }
    void DestroyLocalWindow(WindowHandle) override {}
    void PostMessage(WindowHandle, std::uint32_t, std::int32_t, std::int32_t) override {}

  private:
    WindowHandle last_ = 0;
};

}  // namespace tessaro
