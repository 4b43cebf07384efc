#pragma once
// What the program uses where this platform offers no MIDI system or no LJ link: a MIDI
// system without ports (the input component then cannot be created, the output opens
// nothing) and window messages that never find LJ.

#include "platform/midi_system.h"
#include "platform/no_window_messages.h"

namespace tessaro {

class NoPortsMidiSystem : public platform::MidiSystem {
  public:
    unsigned InputCount() override { return 0; }
    platform::MidiResult InputName(unsigned, std::string&) override { return kBadId; }
    platform::MidiResult OpenInput(unsigned, platform::MidiProc, void*,
                                   platform::MidiHandle&) override {
        return kBadId;
    }
    platform::MidiResult AddInputBuffer(platform::MidiHandle, platform::SysexBuffer*) override {
        return kBadHandle;
    }
    platform::MidiResult StartInput(platform::MidiHandle) override { return kBadHandle; }
    platform::MidiResult ResetInput(platform::MidiHandle) override { return kBadHandle; }
    platform::MidiResult CloseInput(platform::MidiHandle) override { return kBadHandle; }
    bool InputErrorText(platform::MidiResult, std::string&) override { return false; }
    unsigned OutputCount() override { return 0; }
    platform::MidiResult OutputName(int, std::string&) override { return kBadId; }
    platform::MidiResult OpenOutput(int, platform::MidiProc, void*,
                                    platform::MidiHandle&) override {
        return kBadId;
    }
    platform::MidiResult SendShort(platform::MidiHandle, std::uint32_t) override {
        return kBadHandle;
    }
    platform::MidiResult SendLong(platform::MidiHandle, platform::SysexBuffer*) override {
        return kBadHandle;
    }
    platform::MidiResult CloseOutput(platform::MidiHandle) override { return kBadHandle; }
    bool OutputErrorText(platform::MidiResult, std::string&) override { return false; }

  private:
    static constexpr platform::MidiResult kBadId = platform::midi_result::kBadDeviceId;
    static constexpr platform::MidiResult kBadHandle = platform::midi_result::kInvalidHandle;
};

using NoLinkWindowMessages = platform::NoWindowMessages;

}  // namespace tessaro
