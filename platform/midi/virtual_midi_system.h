#pragma once
// Virtual MIDI ports for tests and benchmarks. Each input port has its own thread that
// calls the opened port's callback, as the system's MIDI thread would; the test queues
// messages for it and waits until they are delivered. Output ports record what is sent.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi_presence.h"
#include "platform/midi_system.h"

namespace tessaro::platform {

class VirtualMidiSystem : public MidiSystem, public MidiPresence {
  public:
    VirtualMidiSystem();
    ~VirtualMidiSystem() override;

    // Set-up, before components use the ports.
    unsigned AddInput(const std::string& name);
    unsigned AddOutput(const std::string& name);
    // A held port refuses to open, as when another program has it.
    void SetInputHeld(unsigned port, bool held);
    void SetOutputHeld(unsigned port, bool held);
    // From now on, lending a buffer to the input port fails with `code` (kOk: works again).
    void FailBufferLending(unsigned port, MidiResult code);
    // Unplugs a port or plugs it in again: an unplugged port is not listed and cannot be
    // opened, and what it would deliver or is sent goes nowhere. The numbers that AddInput
    // and AddOutput returned stay; the system's numbering counts listed ports only.
    void SetInputPresent(unsigned port, bool present);
    void SetOutputPresent(unsigned port, bool present);
    // Both ports go and come back at once, quicker than anyone could count them: the names
    // stay, the identities are new.
    void Replug(unsigned input, unsigned output);
    // The numbered listing (InputCount, OutputCount) finds no port, as a look at the ports
    // that failed would, while the ports stay present.
    void SetListingFails(bool fails);

    // Queued for the port's thread; delivered only while the port is open and started.
    void Send(unsigned port, std::uint32_t message);
    void SendSysex(unsigned port, std::vector<std::uint8_t> bytes);
    void SendNotice(unsigned port, MidiNotice notice, std::uintptr_t param1);
    // Delivers `messages` from the port's thread, paced at `per_second` (0: at once);
    // when `sent_ns` is given, it receives each message's steady-clock time just before
    // the callback.
    void Stream(unsigned port, std::vector<std::uint32_t> messages, double per_second,
                std::vector<std::int64_t>* sent_ns = nullptr);
    // Waits until the port's thread has delivered everything queued so far.
    void Flush(unsigned port);
    // Messages that found no open, started port, or no lent buffer.
    std::uint64_t Dropped(unsigned port) const;
    // Buffers the port holds now.
    std::size_t LentBuffers(unsigned port) const;

    // What reached each output port.
    std::vector<std::uint32_t> SentShort(unsigned port) const;
    std::vector<std::vector<std::uint8_t>> SentLong(unsigned port) const;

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

    MidiPresence* Presence() override { return this; }
    PresentPorts Ports() const override;
    void SetWatcher(PostTarget* target, std::uint32_t msg) override;

    static constexpr const char* kMapperName = "MIDI Mapper";

  private:
    struct Input;
    struct Output;
    Input* ListedInput(unsigned id);  // the id-th listed input, with mutex_ held
    Output* ListedOutput(int id);
    Input* FindInput(MidiHandle handle);
    Output* FindOutput(MidiHandle handle);

    void Changed();

    mutable std::mutex mutex_;  // the port tables and handles
    std::vector<std::unique_ptr<Input>> inputs_;
    std::vector<std::unique_ptr<Output>> outputs_;
    MidiHandle next_handle_ = 0x100;
    std::uint64_t next_identity_ = 1;
    bool listing_fails_ = false;
    std::mutex watcher_mutex_;
    PostTarget* watcher_ = nullptr;
    std::uint32_t watcher_msg_ = 0;
};

}  // namespace tessaro::platform
