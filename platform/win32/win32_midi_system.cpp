/*
 * Wraps the winmm MIDI input and output functions behind MidiSystem, handing callers opaque
 * handles that are really pointers to heap-allocated InputPort and OutputPort records kept in
 * mutex-guarded sets. Every call first looks its handle up in those sets, and an unknown handle is
 * passed on to winmm as null, so the result code comes from the system itself. Input
 * system-exclusive buffers get one prepared MIDIHDR per SysexBuffer that lives until ResetInput,
 * and the winmm callbacks turn a MIDIHDR back into its owning SysexBuffer before calling the
 * port's MidiProc. Output long messages are copied into Blocks, which the callback marks done and
 * later send or close calls unprepare and free.
 */
#include "platform/win32/win32_midi_system.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win32/win32_api.h"

namespace tessaro::platform::win32 {
namespace {

// The size argument that every prepare, unprepare, add and send call passes alongside a MIDIHDR.
constexpr UINT kHeaderSize = sizeof(MIDIHDR);

// Device names in the caps structures are fixed arrays of MAXPNAMELEN chars, so strnlen stops at
// the array end when a name fills it without a terminator.
std::string PortName(const char* name) {
    return std::string(name, strnlen(name, MAXPNAMELEN));
}

MidiResult Result(MMRESULT result) {
    return static_cast<MidiResult>(result);
}

// Shared by the input and output variants: get is midiInGetErrorTextA or midiOutGetErrorTextA.
// When it fails, text is left unchanged and false is returned.
bool ErrorText(MMRESULT (*get)(MMRESULT, LPSTR, UINT), MidiResult code, std::string& text) {
    char buffer[128] = {};
    if (get(code, buffer, sizeof buffer) != MMSYSERR_NOERROR) return false;
    text.assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
}

// header is the MIDIHDR address the system passes as param1 for input long data; AddInputBuffer
// set its dwUser to the SysexBuffer.
SysexBuffer* OwnerOf(DWORD_PTR header) {
    return reinterpret_cast<SysexBuffer*>(reinterpret_cast<const MIDIHDR*>(header)->dwUser);
}

}  // namespace

// The record a MidiHandle points at for an input. Its address is also the callback instance, so it
// is deleted only after midiInClose has succeeded.
struct Win32MidiSystem::InputPort {
    HMIDIIN handle = nullptr;
    MidiProc proc = nullptr;
    void* instance = nullptr;
    // Set while a reset takes the buffers back: what the system returns then is not input.
    std::atomic<bool> muted{false};
    // The number of InputCallback invocations currently running; ResetInput waits for it to reach
    // zero before dropping the headers.
    std::atomic<int> in_callback{0};
    // One prepared header per SysexBuffer lent to the system; the unique_ptr keeps each MIDIHDR at
    // a fixed address while the system holds it.
    std::map<SysexBuffer*, std::unique_ptr<MIDIHDR>> headers;  // user-interface thread only
};

struct Win32MidiSystem::OutputPort {
    // A private copy of one outgoing long message with its own header, so the system never reads
    // the sender's SysexBuffer after SendLong returns.
    struct Block {
        MIDIHDR header{};
        std::vector<std::uint8_t> data;
        SysexBuffer* owner = nullptr;
        // Set by OutputCallback on MOM_DONE on the system's thread, and read by Sweep and
        // CloseOutput on the sender's thread.
        std::atomic<bool> done{false};
    };
    HMIDIOUT handle = nullptr;
    MidiProc proc = nullptr;
    void* instance = nullptr;
    std::vector<std::unique_ptr<Block>> blocks;  // sender's thread only

    // Unprepares and drops the blocks the system has finished with.
    void Sweep() {
        // Blocks that are not yet done are kept, because the system may still be reading their
        // data.
        std::erase_if(blocks, [this](const std::unique_ptr<Block>& block) {
            if (!block->done.load()) return false;
            midiOutUnprepareHeader(handle, &block->header, kHeaderSize);
            return true;
        });
    }
};

namespace {

// Runs on a system thread. in_callback is raised before muted is checked, so ResetInput's wait
// also covers any call that got past that check.
void CALLBACK InputCallback(HMIDIIN, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR param2) {
    auto* port = reinterpret_cast<Win32MidiSystem::InputPort*>(instance);
    if (port == nullptr) return;
    port->in_callback.fetch_add(1);
    // While muted, every message is swallowed, including the buffers that a reset hands back.
    if (!port->muted.load() && port->proc != nullptr) {
        switch (msg) {
            case MIM_OPEN:
                port->proc(port->instance, MidiNotice::Open, param1, param2);
                break;
            case MIM_CLOSE:
                port->proc(port->instance, MidiNotice::Close, param1, param2);
                break;
            case MIM_DATA:
                port->proc(port->instance, MidiNotice::Data, param1, param2);
                break;
            case MIM_ERROR:
                port->proc(port->instance, MidiNotice::Error, param1, param2);
                break;
            case MIM_MOREDATA:
                port->proc(port->instance, MidiNotice::MoreData, param1, param2);
                break;
            case MIM_LONGDATA:
            case MIM_LONGERROR: {
                // For long messages param1 is the MIDIHDR, and the notice carries the SysexBuffer
                // instead, with recorded set to the bytes the driver filled: a 6-byte message in a
                // 64-byte buffer gives recorded 6.
                SysexBuffer* buffer = OwnerOf(param1);
                buffer->recorded = reinterpret_cast<const MIDIHDR*>(param1)->dwBytesRecorded;
                port->proc(port->instance,
                           msg == MIM_LONGDATA ? MidiNotice::LongData : MidiNotice::LongError,
                           reinterpret_cast<std::uintptr_t>(buffer), param2);
                break;
            }
            default:
                break;
        }
    }
    port->in_callback.fetch_sub(1);
}

// The block is flagged done before its owner is notified, so by the time LongDone arrives the
// system has finished with the owner's data.
void CALLBACK OutputCallback(HMIDIOUT, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2) {
    auto* port = reinterpret_cast<Win32MidiSystem::OutputPort*>(instance);
    if (port == nullptr || port->proc == nullptr) return;
    switch (msg) {
        case MOM_OPEN:
            port->proc(port->instance, MidiNotice::Open, param1, param2);
            break;
        case MOM_CLOSE:
            port->proc(port->instance, MidiNotice::Close, param1, param2);
            break;
        case MOM_DONE: {
            auto* block = reinterpret_cast<Win32MidiSystem::OutputPort::Block*>(
                reinterpret_cast<const MIDIHDR*>(param1)->dwUser);
            // owner is read before done is stored, because once done is true the sender's thread
            // may sweep and free the block.
            SysexBuffer* owner = block->owner;
            block->done.store(true);
            port->proc(port->instance, MidiNotice::LongDone,
                       reinterpret_cast<std::uintptr_t>(owner), param2);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Iterates over copies of the sets, because CloseInput and CloseOutput erase from the originals.
// Inputs are reset first so their headers are unprepared. Each output is reset before it is
// closed, whether or not blocks are pending.
Win32MidiSystem::~Win32MidiSystem() {
    for (InputPort* port : std::set<InputPort*>(inputs_)) {
        ResetInput(reinterpret_cast<MidiHandle>(port));
        CloseInput(reinterpret_cast<MidiHandle>(port));
    }
    for (OutputPort* port : std::set<OutputPort*>(outputs_)) {
        midiOutReset(port->handle);
        CloseOutput(reinterpret_cast<MidiHandle>(port));
    }
}

// A handle counts only while its port is still in inputs_, so a closed or unknown handle gives
// null rather than a pointer to a freed port.
Win32MidiSystem::InputPort* Win32MidiSystem::FindInput(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    auto* port = reinterpret_cast<InputPort*>(handle);
    return inputs_.count(port) != 0 ? port : nullptr;
}

Win32MidiSystem::OutputPort* Win32MidiSystem::FindOutput(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    auto* port = reinterpret_cast<OutputPort*>(handle);
    return outputs_.count(port) != 0 ? port : nullptr;
}

// ---- input

unsigned Win32MidiSystem::InputCount() {
    return midiInGetNumDevs();
}

MidiResult Win32MidiSystem::InputName(unsigned id, std::string& name) {
    MIDIINCAPSA caps{};
    const MMRESULT result = midiInGetDevCapsA(id, &caps, sizeof caps);
    if (result == MMSYSERR_NOERROR) name = PortName(caps.szPname);
    return Result(result);
}

// handle is zeroed first, so a failed open leaves 0. The unique_ptr owns the port until the open
// succeeds; after that inputs_ holds it until CloseInput deletes it.
MidiResult Win32MidiSystem::OpenInput(unsigned id, MidiProc proc, void* instance,
                                      MidiHandle& handle) {
    handle = 0;
    auto port = std::make_unique<InputPort>();
    port->proc = proc;
    port->instance = instance;
    const MMRESULT result =
        midiInOpen(&port->handle, id, reinterpret_cast<DWORD_PTR>(&InputCallback),
                   reinterpret_cast<DWORD_PTR>(port.get()), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) return Result(result);
    handle = reinterpret_cast<MidiHandle>(port.get());
    std::lock_guard lock(mutex_);
    inputs_.insert(port.release());
    return Result(result);
}

MidiResult Win32MidiSystem::AddInputBuffer(MidiHandle handle, SysexBuffer* buffer) {
    InputPort* port = FindInput(handle);
    // For an unknown handle the call is forwarded with a null handle, so the caller sees the
    // system's own error code.
    if (port == nullptr) return Result(midiInAddBuffer(nullptr, nullptr, kHeaderSize));
    if (buffer == nullptr || buffer->data == nullptr || buffer->size == 0)
        return midi_result::kInvalidParam;
    // operator[] inserts an empty entry on first use. A buffer queued again, for example after its
    // LongData notice, reuses its prepared header instead of being prepared twice.
    auto& header = port->headers[buffer];
    if (!header) {
        header = std::make_unique<MIDIHDR>();
        header->lpData = reinterpret_cast<LPSTR>(buffer->data);
        header->dwBufferLength = buffer->size;
        header->dwUser = reinterpret_cast<DWORD_PTR>(buffer);
        const MMRESULT prepared = midiInPrepareHeader(port->handle, header.get(), kHeaderSize);
        if (prepared != MMSYSERR_NOERROR) {
            // The empty entry is removed so that a later call tries the preparation again.
            port->headers.erase(buffer);
            return Result(prepared);
        }
    }
    // Both counts are zeroed before each queuing, so a count left from the previous fill is never
    // reported.
    buffer->recorded = 0;
    header->dwBytesRecorded = 0;
    return Result(midiInAddBuffer(port->handle, header.get(), kHeaderSize));
}

MidiResult Win32MidiSystem::StartInput(MidiHandle handle) {
    InputPort* port = FindInput(handle);
    if (port == nullptr) return Result(midiInStart(nullptr));
    // Clears the mute that a previous ResetInput left, so input is passed on again.
    port->muted.store(false);
    return Result(midiInStart(port->handle));
}

MidiResult Win32MidiSystem::ResetInput(MidiHandle handle) {
    InputPort* port = FindInput(handle);
    if (port == nullptr) return Result(midiInReset(nullptr));
    // Mutes before the reset, because the buffers the reset hands back arrive as long-data
    // messages that hold no new input.
    port->muted.store(true);
    const MMRESULT result = midiInReset(port->handle);
    if (result != MMSYSERR_NOERROR) return Result(result);
    // A driver may hand the buffers back on its own thread after the reset returns: each
    // header is kept until the system lets go of it (bounded, in case a driver never does).
    for (auto& [buffer, header] : port->headers) {
        // Makes up to 1000 tries with Sleep(1) between them, so each header waits at most about a
        // second. Any result other than still-playing, success or error, ends the loop.
        for (int tries = 0; tries < 1000; ++tries) {
            if (midiInUnprepareHeader(port->handle, header.get(), kHeaderSize) !=
                MIDIERR_STILLPLAYING)
                break;
            Sleep(1);
        }
    }
    // A callback that began before the reset may still be running on the system's thread.
    while (port->in_callback.load() != 0) std::this_thread::yield();
    // Dropping the headers frees the MIDIHDRs only; the SysexBuffers belong to the caller. The
    // next AddInputBuffer prepares a new header.
    port->headers.clear();
    return Result(result);
}

// The port is deleted only if midiInClose succeeds; otherwise it stays registered and its handle
// stays valid. The destructor resets each input before closing it.
MidiResult Win32MidiSystem::CloseInput(MidiHandle handle) {
    InputPort* port = FindInput(handle);
    if (port == nullptr) return Result(midiInClose(nullptr));
    const MMRESULT result = midiInClose(port->handle);
    if (result != MMSYSERR_NOERROR) return Result(result);
    {
        std::lock_guard lock(mutex_);
        inputs_.erase(port);
    }
    delete port;
    return Result(result);
}

bool Win32MidiSystem::InputErrorText(MidiResult code, std::string& text) {
    return ErrorText(midiInGetErrorTextA, code, text);
}

// ---- output

unsigned Win32MidiSystem::OutputCount() {
    return midiOutGetNumDevs();
}

// Widening through INT_PTR sign-extends, so an id of -1 becomes the all-ones UINT_PTR value.
MidiResult Win32MidiSystem::OutputName(int id, std::string& name) {
    MIDIOUTCAPSA caps{};
    const MMRESULT result =
        midiOutGetDevCapsA(static_cast<UINT_PTR>(static_cast<INT_PTR>(id)), &caps, sizeof caps);
    if (result == MMSYSERR_NOERROR) name = PortName(caps.szPname);
    return Result(result);
}

MidiResult Win32MidiSystem::OpenOutput(int id, MidiProc proc, void* instance, MidiHandle& handle) {
    handle = 0;
    auto port = std::make_unique<OutputPort>();
    port->proc = proc;
    port->instance = instance;
    // -1 is MIDI_MAPPER.
    const MMRESULT result = midiOutOpen(&port->handle, static_cast<UINT>(id),
                                        reinterpret_cast<DWORD_PTR>(&OutputCallback),
                                        reinterpret_cast<DWORD_PTR>(port.get()), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) return Result(result);
    handle = reinterpret_cast<MidiHandle>(port.get());
    std::lock_guard lock(mutex_);
    outputs_.insert(port.release());
    return Result(result);
}

// An unknown handle becomes a null HMIDIOUT, so the system supplies the error code.
MidiResult Win32MidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    OutputPort* port = FindOutput(handle);
    return Result(midiOutShortMsg(port != nullptr ? port->handle : nullptr, message));
}

MidiResult Win32MidiSystem::SendLong(MidiHandle handle, SysexBuffer* buffer) {
    OutputPort* port = FindOutput(handle);
    if (port == nullptr) return Result(midiOutLongMsg(nullptr, nullptr, kHeaderSize));
    // recorded is the message length. It must fit within size, and data may be null only when the
    // message is empty.
    if (buffer == nullptr || buffer->recorded > buffer->size ||
        (buffer->recorded > 0 && buffer->data == nullptr)) {
        return midi_result::kInvalidParam;
    }
    // Finished blocks from earlier sends are freed here on the sender's thread, because the
    // callback only marks them done.
    port->Sweep();
    auto block = std::make_unique<OutputPort::Block>();
    block->data.assign(buffer->data, buffer->data + buffer->recorded);
    block->owner = buffer;
    block->header.lpData = reinterpret_cast<LPSTR>(block->data.data());
    block->header.dwBufferLength = buffer->recorded;
    block->header.dwBytesRecorded = buffer->recorded;
    // dwUser points at the Block, so OutputCallback can find it and its owner.
    block->header.dwUser = reinterpret_cast<DWORD_PTR>(block.get());
    MMRESULT result = midiOutPrepareHeader(port->handle, &block->header, kHeaderSize);
    if (result != MMSYSERR_NOERROR) return Result(result);
    result = midiOutLongMsg(port->handle, &block->header, kHeaderSize);
    if (result != MMSYSERR_NOERROR) {
        // A header that was prepared but not sent is unprepared, and the block is freed when it
        // goes out of scope; no LongDone follows for it.
        midiOutUnprepareHeader(port->handle, &block->header, kHeaderSize);
        return Result(result);
    }
    // The block is kept until Sweep sees it done; the unique_ptr keeps its header and data at
    // fixed addresses.
    port->blocks.push_back(std::move(block));
    return Result(result);
}

MidiResult Win32MidiSystem::CloseOutput(MidiHandle handle) {
    OutputPort* port = FindOutput(handle);
    if (port == nullptr) return Result(midiOutClose(nullptr));
    // A port refuses to close while a block is still going out (MIDIERR_STILLPLAYING):
    // the reset hands every such block back at once. Only then, as it also silences every
    // note the surface was sent.
    const bool out = std::any_of(port->blocks.begin(), port->blocks.end(),
                                 [](const auto& block) { return !block->done.load(); });
    if (out) midiOutReset(port->handle);
    // Sweep then unprepares and frees the blocks that are done, including those the reset handed
    // back.
    port->Sweep();
    // If the close fails, the port and any blocks still held stay registered.
    const MMRESULT result = midiOutClose(port->handle);
    if (result != MMSYSERR_NOERROR) return Result(result);
    {
        std::lock_guard lock(mutex_);
        outputs_.erase(port);
    }
    delete port;
    return Result(result);
}

bool Win32MidiSystem::OutputErrorText(MidiResult code, std::string& text) {
    return ErrorText(midiOutGetErrorTextA, code, text);
}

}  // namespace tessaro::platform::win32
