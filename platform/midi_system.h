#pragma once
// The operating system's MIDI ports, as the input and output components need them: count
// the ports, read a port's name, open one with a callback, lend it system-exclusive
// buffers, start, reset, close, send short and long messages, and the texts of its error
// codes.
//
// Real implementation: RtMidi over the ALSA sequencer and JACK (platform/midi). Tests use
// virtual ports driven from their own thread (platform/midi/virtual_midi_system.h).

#include <cstdint>
#include <string>

namespace tessaro::platform {

class MidiPresence;

// A system result code; 0 is success.
using MidiResult = std::uint16_t;
namespace midi_result {
inline constexpr MidiResult kOk = 0;
inline constexpr MidiResult kError = 1;          // unspecified error
inline constexpr MidiResult kBadDeviceId = 2;    // no port with that number
inline constexpr MidiResult kAllocated = 4;      // the port is held by another program
inline constexpr MidiResult kInvalidHandle = 5;  // not an open port
inline constexpr MidiResult kNoDriver = 6;       // the port's back end is gone
inline constexpr MidiResult kNoMemory = 7;
inline constexpr MidiResult kInvalidParam = 11;
inline constexpr MidiResult kStillPlaying = 65;  // a lent buffer is still in use
}  // namespace midi_result

// An open port; 0 is none.
using MidiHandle = std::uintptr_t;

// A system-exclusive buffer lent to the system. The owner keeps it at a fixed address
// until the system has given it back.
struct SysexBuffer {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;       // capacity of `data`
    std::uint32_t recorded = 0;   // input: bytes the system filled in; output: bytes to send
    std::uintptr_t user = 0;      // the owner's own value; the system never touches it
    SysexBuffer* next = nullptr;  // the system's link while it holds the buffer
};

// What the system reports to a port's callback.
enum class MidiNotice : std::uint8_t {
    Open,
    Close,
    Data,       // input: param1 = packed short message, param2 = timestamp in ms since start
    LongData,   // input: param1 = the filled SysexBuffer*, param2 = timestamp
    Error,      // input: an invalid short message, param1 as for Data
    LongError,  // input: a buffer that holds an incomplete system-exclusive message
    MoreData,
    LongDone,  // output: param1 = the SysexBuffer* the system has finished sending
};

// Runs on the system's MIDI thread (for LongDone possibly on the sender's thread). It must
// not block, allocate or raise.
using MidiProc = void (*)(void* instance, MidiNotice notice, std::uintptr_t param1,
                          std::uintptr_t param2) noexcept;

class MidiSystem {
  public:
    virtual ~MidiSystem() = default;

    // Input ports are numbered 0..InputCount()-1; the numbering is fixed at each call of
    // InputCount, so that a port found by its name is the one opened.
    virtual unsigned InputCount() = 0;
    virtual MidiResult InputName(unsigned id, std::string& name) = 0;
    virtual MidiResult OpenInput(unsigned id, MidiProc proc, void* instance,
                                 MidiHandle& handle) = 0;
    // Lends a buffer for system-exclusive input; it comes back through LongData (or
    // LongError for a message cut short) with `recorded` set.
    virtual MidiResult AddInputBuffer(MidiHandle handle, SysexBuffer* buffer) = 0;
    // Reception begins; timestamps count from here.
    virtual MidiResult StartInput(MidiHandle handle) = 0;
    // Stops reception and takes back every lent buffer. When it returns, the callback is
    // not running and is not called again for this handle.
    virtual MidiResult ResetInput(MidiHandle handle) = 0;
    virtual MidiResult CloseInput(MidiHandle handle) = 0;
    // False when the system has no text for the code.
    virtual bool InputErrorText(MidiResult code, std::string& text) = 0;

    // Output ports are numbered 0..OutputCount()-1, and -1 is the MIDI mapper.
    virtual unsigned OutputCount() = 0;
    virtual MidiResult OutputName(int id, std::string& name) = 0;
    virtual MidiResult OpenOutput(int id, MidiProc proc, void* instance, MidiHandle& handle) = 0;
    // status | data1 << 8 | data2 << 16
    virtual MidiResult SendShort(MidiHandle handle, std::uint32_t message) = 0;
    // Sends data[0..recorded); the buffer returns through LongDone.
    virtual MidiResult SendLong(MidiHandle handle, SysexBuffer* buffer) = 0;
    virtual MidiResult CloseOutput(MidiHandle handle) = 0;
    virtual bool OutputErrorText(MidiResult code, std::string& text) = 0;

    // The back ends' own notices of ports coming and going (platform/midi_presence.h);
    // none where the system gives no notices and the ports must be counted again.
    virtual MidiPresence* Presence() { return nullptr; }
};

}  // namespace tessaro::platform
