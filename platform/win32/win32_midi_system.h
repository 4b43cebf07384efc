#pragma once
// The MIDI system on the Windows multimedia functions (winmm): midiIn*/midiOut* with a
// callback function. Result codes are the system's own (MMSYSERR_*, MIDIERR_*), and the
// error texts come from midiInGetErrorTextA / midiOutGetErrorTextA.
//
// Every port keeps a MIDIHDR per system-exclusive buffer it is lent: the owner's
// SysexBuffer is the data block, and the header's user field leads back to it. Output
// blocks are copied into a header of their own, so the owner may release its block as soon
// as the system reports it sent; the header is unprepared later, on the sender's thread.

#include <mutex>
#include <set>

#include "platform/midi_system.h"

namespace tessaro::platform::win32 {

class Win32MidiSystem : public MidiSystem {
  public:
    Win32MidiSystem() = default;
    ~Win32MidiSystem() override;
    Win32MidiSystem(const Win32MidiSystem&) = delete;
    Win32MidiSystem& operator=(const Win32MidiSystem&) = delete;

    unsigned InputCount() override;
    MidiResult InputName(unsigned id, std::string& name) override;
    MidiResult OpenInput(unsigned id, MidiProc proc, void* instance, MidiHandle& handle) override;
    MidiResult AddInputBuffer(MidiHandle handle, SysexBuffer* buffer) override;
    MidiResult StartInput(MidiHandle handle) override;
    MidiResult ResetInput(MidiHandle handle) override;
    MidiResult CloseInput(MidiHandle handle) override;
    bool InputErrorText(MidiResult code, std::string& text) override;

    unsigned OutputCount() override;
    MidiResult OutputName(int id, std::string& name) override;
    MidiResult OpenOutput(int id, MidiProc proc, void* instance, MidiHandle& handle) override;
    MidiResult SendShort(MidiHandle handle, std::uint32_t message) override;
    MidiResult SendLong(MidiHandle handle, SysexBuffer* buffer) override;
    MidiResult CloseOutput(MidiHandle handle) override;
    bool OutputErrorText(MidiResult code, std::string& text) override;

    struct InputPort;
    struct OutputPort;

  private:
    InputPort* FindInput(MidiHandle handle);
    OutputPort* FindOutput(MidiHandle handle);

    std::mutex mutex_;  // the sets of open ports
    std::set<InputPort*> inputs_;
    std::set<OutputPort*> outputs_;
};

}  // namespace tessaro::platform::win32
