/*
 * An in-memory MIDI system whose ports are made and changed by calls rather than found on the
 * machine. It answers the listing, opening, buffer, start, reset, send and close calls over those
 * ports. Each input owns a thread that takes queued jobs (short messages, system-exclusive bytes,
 * notices, paced streams) and hands them to the opened callback under the port's `deliver` lock.
 * Anything arriving while the port is not listening is counted as dropped. Outputs record what is
 * sent instead of playing it. Locks are taken as `mutex_` first, then a port's `deliver`; presence
 * changes post to the watcher after `mutex_` is released.
 */
#include "platform/midi/virtual_midi_system.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/midi/error_texts.h"

namespace tessaro::platform {

namespace mr = midi_result;
using Clock = std::chrono::steady_clock;

namespace {

// One unit of work for an input's thread. `kind` picks the fields that matter: `message` for Short
// and Notice, `bytes` for Sysex, and `messages`, `per_second` and `sent_ns` for Stream.
struct Job {
    enum Kind { Short, Sysex, Notice, Stream } kind = Short;
    std::uint32_t message = 0;
    MidiNotice notice = MidiNotice::Data;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> messages;
    // Zero or less means no pacing: the stream loop tests `per_second > 0` before computing a due
    // time, so it never divides by zero.
    double per_second = 0;
    // Owned by the caller. Entry i gets the steady-clock time in nanoseconds when message i
    // reaches the callback. Only indices below its size are written, and a dropped message leaves
    // its entry as it was.
    std::vector<std::int64_t>* sent_ns = nullptr;
};

}  // namespace

// One input port with its own delivery thread. `Queue`, `Run` and `Flush` share `queue_mutex`, the
// two condition variables and the `queued`/`done` counters.
struct VirtualMidiSystem::Input {
    explicit Input(std::string port_name) : name(std::move(port_name)), thread([this] { Run(); }) {}
    // `stop` is set under the queue lock so that `Run`'s wait sees it. `Run` returns only once the
    // queue is empty, so jobs already queued are still delivered before the join.
    ~Input() {
        {
            std::lock_guard lock(queue_mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    void Queue(Job job) {
        {
            std::lock_guard lock(queue_mutex);
            jobs.push_back(std::move(job));
            ++queued;
        }
        wake.notify_all();
    }

    // Waits only for the jobs queued up to this call. Example: with queued 5 and done 3, it
    // returns after two more deliveries, even if more jobs arrive meanwhile.
    void Flush() {
        std::unique_lock lock(queue_mutex);
        const std::uint64_t target = queued;
        idle.wait(lock, [&] { return done >= target; });
    }

    // Delivers outside `queue_mutex`, so a long paced stream never blocks `Queue` or `Flush`.
    // `done` is raised only after delivery ends, which is what `Flush` waits on.
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(queue_mutex);
                wake.wait(lock, [&] { return stop || !jobs.empty(); });
                // Reached empty only when `stop` is set.
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Deliver(job);
            {
                std::lock_guard lock(queue_mutex);
                ++done;
            }
            idle.notify_all();
        }
    }

    // Milliseconds since `StartInput` set `started_at`, truncated to 32 bits.
    std::uint32_t Timestamp() const {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_at)
                .count());
    }

    // With `deliver` held: whether the port can take a message now.
    bool Listening() const { return handle != 0 && started && proc != nullptr && present; }

    // A stream takes `deliver` once per message, so a port closed or reset mid-stream drops the
    // rest of it. The other kinds take `deliver` once for the whole job.
    void Deliver(Job& job) {
        if (job.kind == Job::Stream) {
            // Paced in small bursts: what is due goes out, then the thread sleeps a little
            // instead of spinning, so that it leaves the other threads their share.
            const auto begin = Clock::now();
            // Due time of message i is `begin + i / per_second` seconds. Example: at 1000 per
            // second, message 3 is due 3 ms after `begin`.
            const auto due = [&](std::size_t i) {
                return begin + std::chrono::nanoseconds(static_cast<std::int64_t>(
                                   static_cast<double>(i) * 1e9 / job.per_second));
            };
            for (std::size_t i = 0; i < job.messages.size(); ++i) {
                if (job.per_second > 0 && Clock::now() < due(i)) {
                    // Sleeps at least 100 µs even when the due time is nearer, so the messages
                    // falling due within that window leave together as one burst.
                    std::this_thread::sleep_until(
                        std::max(due(i), Clock::now() + std::chrono::microseconds(100)));
                }
                std::lock_guard lock(deliver);
                if (!Listening()) {
                    ++dropped;
                    continue;
                }
                // Stamped just before the callback, under `deliver`, so the time excludes any wait
                // for the lock.
                if (job.sent_ns != nullptr && i < job.sent_ns->size()) {
                    (*job.sent_ns)[i] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            Clock::now().time_since_epoch())
                                            .count();
                }
                proc(instance, MidiNotice::Data, job.messages[i], Timestamp());
            }
            return;
        }
        std::lock_guard lock(deliver);
        if (!Listening()) {
            ++dropped;
            return;
        }
        switch (job.kind) {
            case Job::Short:
                proc(instance, MidiNotice::Data, job.message, Timestamp());
                break;
            case Job::Notice:
                proc(instance, job.notice, job.message, Timestamp());
                break;
            case Job::Sysex:
                DeliverSysex(job.bytes);
                break;
            // Streams return above; this case only makes the switch cover every kind.
            case Job::Stream:
                break;
        }
    }

    // A message longer than one buffer fills several, as the system does.
    void DeliverSysex(const std::vector<std::uint8_t>& bytes) {
        // The do-while lets an empty message still take one buffer and report it with `recorded`
        // 0. Example: 300 bytes into 128-byte buffers gives 128, 128 and 44, each reported as
        // LongData. If buffers run out, the rest is lost and counted as one drop.
        std::size_t offset = 0;
        do {
            if (lent.empty()) {
                ++dropped;
                return;
            }
            SysexBuffer* buffer = lent.front();
            lent.pop_front();
            const std::size_t n = std::min<std::size_t>(buffer->size, bytes.size() - offset);
            if (n > 0) std::memcpy(buffer->data, bytes.data() + offset, n);
            buffer->recorded = static_cast<std::uint32_t>(n);
            offset += n;
            proc(instance, MidiNotice::LongData, reinterpret_cast<std::uintptr_t>(buffer),
                 Timestamp());
            // Only an empty message gets here: `AddInputBuffer` refuses zero-size buffers.
            if (n == 0) return;
        } while (offset < bytes.size());
    }

    const std::string name;
    // Drawn from `next_identity_` again whenever the port reappears or is replugged. An identity
    // seen earlier therefore names a port that has gone away since.
    std::uint64_t identity = 0;
    bool held = false;
    // When not kOk, `AddInputBuffer` returns this code and lends nothing.
    MidiResult lending_fails_with = mr::kOk;
    // Atomic because `InputCount` reads it without `deliver`, while the delivery thread reads it
    // under `deliver`.
    std::atomic<bool> present{true};

    std::mutex queue_mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    // Both only ever grow; `Flush` compares them.
    std::uint64_t queued = 0, done = 0;
    bool stop = false;

    // The open port; the port's thread holds `deliver` while it calls back.
    mutable std::mutex deliver;
    // 0 means closed. Handles come from `next_handle_`, shared by inputs and outputs.
    MidiHandle handle = 0;
    MidiProc proc = nullptr;
    void* instance = nullptr;
    bool started = false;
    Clock::time_point started_at{};
    // Lent buffers, used first in, first out by `DeliverSysex`. `ResetInput` empties it, and
    // `CloseInput` refuses while it holds any.
    std::deque<SysexBuffer*> lent;
    std::uint64_t dropped = 0;

    std::thread thread;  // last: starts when everything above exists
};

// A recording port. Short messages are kept only while the port is present; long ones are kept
// either way.
struct VirtualMidiSystem::Output {
    std::string name;
    std::uint64_t identity = 0;
    bool held = false;
    bool present = true;
    MidiHandle handle = 0;
    MidiProc proc = nullptr;
    void* instance = nullptr;
    std::vector<std::uint32_t> shorts;
    std::vector<std::vector<std::uint8_t>> longs;
};

VirtualMidiSystem::VirtualMidiSystem() = default;
VirtualMidiSystem::~VirtualMidiSystem() = default;

// Returns the index into `inputs_` that the control calls take. That index counts absent ports
// too, unlike the ids of `InputName` and `OpenInput`. Identities are shared with outputs.
unsigned VirtualMidiSystem::AddInput(const std::string& name) {
    std::lock_guard lock(mutex_);
    inputs_.push_back(std::make_unique<Input>(name));
    inputs_.back()->identity = next_identity_++;
    return static_cast<unsigned>(inputs_.size() - 1);
}

unsigned VirtualMidiSystem::AddOutput(const std::string& name) {
    std::lock_guard lock(mutex_);
    outputs_.push_back(std::make_unique<Output>());
    outputs_.back()->name = name;
    outputs_.back()->identity = next_identity_++;
    return static_cast<unsigned>(outputs_.size() - 1);
}

void VirtualMidiSystem::SetInputHeld(unsigned port, bool held) {
    std::lock_guard lock(mutex_);
    inputs_.at(port)->held = held;
}

void VirtualMidiSystem::SetOutputHeld(unsigned port, bool held) {
    std::lock_guard lock(mutex_);
    outputs_.at(port)->held = held;
}

void VirtualMidiSystem::FailBufferLending(unsigned port, MidiResult code) {
    std::lock_guard lock(mutex_);
    inputs_.at(port)->lending_fails_with = code;
}

// `deliver` is held so that, once this returns, the thread is not inside a callback that saw the
// old presence. Nothing is posted when presence is unchanged, and the identity is renewed only on
// reappearing.
void VirtualMidiSystem::SetInputPresent(unsigned port, bool present) {
    {
        std::lock_guard lock(mutex_);
        Input& input = *inputs_.at(port);
        std::lock_guard deliver(input.deliver);
        if (input.present == present) return;
        input.present = present;
        if (present) input.identity = next_identity_++;
    }
    Changed();
}

void VirtualMidiSystem::SetOutputPresent(unsigned port, bool present) {
    {
        std::lock_guard lock(mutex_);
        Output& output = *outputs_.at(port);
        if (output.present == present) return;
        output.present = present;
        if (present) output.identity = next_identity_++;
    }
    Changed();
}

// New identities with no change of presence, as if both ports were unplugged and plugged back
// between two listings.
void VirtualMidiSystem::Replug(unsigned input, unsigned output) {
    {
        std::lock_guard lock(mutex_);
        inputs_.at(input)->identity = next_identity_++;
        outputs_.at(output)->identity = next_identity_++;
    }
    Changed();
}

// While set, both counts report 0; names and opens by id still work.
void VirtualMidiSystem::SetListingFails(bool fails) {
    std::lock_guard lock(mutex_);
    listing_fails_ = fails;
}

// Only present ports, in the order they were added, each with its current identity.
PresentPorts VirtualMidiSystem::Ports() const {
    std::lock_guard lock(mutex_);
    PresentPorts ports;
    for (const auto& input : inputs_) {
        if (input->present) ports.inputs.push_back({input->name, input->identity});
    }
    for (const auto& output : outputs_) {
        if (output->present) ports.outputs.push_back({output->name, output->identity});
    }
    return ports;
}

void VirtualMidiSystem::SetWatcher(PostTarget* target, std::uint32_t msg) {
    std::lock_guard lock(watcher_mutex_);
    watcher_ = target;
    watcher_msg_ = msg;
}

// Posted under `watcher_mutex_`, so `SetWatcher` cannot swap the target during a post.
void VirtualMidiSystem::Changed() {
    std::lock_guard lock(watcher_mutex_);
    if (watcher_ != nullptr) watcher_->Post(watcher_msg_);
}

// `id` counts present ports only. Example: A absent, then B and C: id 0 is B and id 1 is C. The
// caller holds `mutex_`.
VirtualMidiSystem::Input* VirtualMidiSystem::ListedInput(unsigned id) {
    for (auto& input : inputs_) {
        if (!input->present) continue;
        if (id-- == 0) return input.get();
    }
    return nullptr;
}

VirtualMidiSystem::Output* VirtualMidiSystem::ListedOutput(int id) {
    if (id < 0) return nullptr;
    for (auto& output : outputs_) {
        if (!output->present) continue;
        if (id-- == 0) return output.get();
    }
    return nullptr;
}

// Takes no lock of the system's own; `at` throws `std::out_of_range` for an index past the ports
// added.
void VirtualMidiSystem::Send(unsigned port, std::uint32_t message) {
    Job job;
    job.kind = Job::Short;
    job.message = message;
    inputs_.at(port)->Queue(std::move(job));
}

void VirtualMidiSystem::SendSysex(unsigned port, std::vector<std::uint8_t> bytes) {
    Job job;
    job.kind = Job::Sysex;
    job.bytes = std::move(bytes);
    inputs_.at(port)->Queue(std::move(job));
}

void VirtualMidiSystem::SendNotice(unsigned port, MidiNotice notice, std::uintptr_t param1) {
    Job job;
    job.kind = Job::Notice;
    job.notice = notice;
    job.message = static_cast<std::uint32_t>(param1);
    inputs_.at(port)->Queue(std::move(job));
}

void VirtualMidiSystem::Stream(unsigned port, std::vector<std::uint32_t> messages,
                               double per_second, std::vector<std::int64_t>* sent_ns) {
    Job job;
    job.kind = Job::Stream;
    job.messages = std::move(messages);
    job.per_second = per_second;
    job.sent_ns = sent_ns;
    inputs_.at(port)->Queue(std::move(job));
}

void VirtualMidiSystem::Flush(unsigned port) {
    inputs_.at(port)->Flush();
}

// Read under `deliver` because the delivery thread raises `dropped` under it.
std::uint64_t VirtualMidiSystem::Dropped(unsigned port) const {
    std::lock_guard lock(inputs_.at(port)->deliver);
    return inputs_.at(port)->dropped;
}

std::size_t VirtualMidiSystem::LentBuffers(unsigned port) const {
    std::lock_guard lock(inputs_.at(port)->deliver);
    return inputs_.at(port)->lent.size();
}

std::vector<std::uint32_t> VirtualMidiSystem::SentShort(unsigned port) const {
    std::lock_guard lock(mutex_);
    return outputs_.at(port)->shorts;
}

std::vector<std::vector<std::uint8_t>> VirtualMidiSystem::SentLong(unsigned port) const {
    std::lock_guard lock(mutex_);
    return outputs_.at(port)->longs;
}

// Each port's `deliver` is taken briefly because `handle` is written under it. The caller holds
// `mutex_`.
VirtualMidiSystem::Input* VirtualMidiSystem::FindInput(MidiHandle handle) {
    if (handle == 0) return nullptr;
    for (auto& input : inputs_) {
        std::lock_guard lock(input->deliver);
        if (input->handle == handle) return input.get();
    }
    return nullptr;
}

// No lock per port: output fields are only touched under `mutex_`.
VirtualMidiSystem::Output* VirtualMidiSystem::FindOutput(MidiHandle handle) {
    if (handle == 0) return nullptr;
    for (auto& output : outputs_) {
        if (output->handle == handle) return output.get();
    }
    return nullptr;
}

unsigned VirtualMidiSystem::InputCount() {
    std::lock_guard lock(mutex_);
    if (listing_fails_) return 0;
    return static_cast<unsigned>(std::count_if(inputs_.begin(), inputs_.end(),
                                               [](const auto& i) { return i->present.load(); }));
}

MidiResult VirtualMidiSystem::InputName(unsigned id, std::string& name) {
    std::lock_guard lock(mutex_);
    const Input* input = ListedInput(id);
    if (input == nullptr) return mr::kBadDeviceId;
    name = input->name;
    return mr::kOk;
}

MidiResult VirtualMidiSystem::OpenInput(unsigned id, MidiProc proc, void* instance,
                                        MidiHandle& handle) {
    std::lock_guard lock(mutex_);
    handle = 0;
    Input* listed = ListedInput(id);
    if (listed == nullptr) return mr::kBadDeviceId;
    Input& input = *listed;
    std::lock_guard deliver(input.deliver);
    // One handle per port: a held or already open port answers kAllocated.
    if (input.held || input.handle != 0) return mr::kAllocated;
    input.handle = next_handle_++;
    input.proc = proc;
    input.instance = instance;
    // Messages that arrive before `StartInput` are dropped.
    input.started = false;
    handle = input.handle;
    return mr::kOk;
}

MidiResult VirtualMidiSystem::AddInputBuffer(MidiHandle handle, SysexBuffer* buffer) {
    std::lock_guard lock(mutex_);
    Input* input = FindInput(handle);
    if (input == nullptr) return mr::kInvalidHandle;
    if (buffer == nullptr || buffer->data == nullptr || buffer->size == 0) return mr::kInvalidParam;
    // Checked before the buffer is touched, so a failed lend leaves it as it was.
    if (input->lending_fails_with != mr::kOk) return input->lending_fails_with;
    std::lock_guard deliver(input->deliver);
    buffer->recorded = 0;
    input->lent.push_back(buffer);
    return mr::kOk;
}

MidiResult VirtualMidiSystem::StartInput(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    Input* input = FindInput(handle);
    if (input == nullptr) return mr::kInvalidHandle;
    std::lock_guard deliver(input->deliver);
    input->started = true;
    input->started_at = Clock::now();
    return mr::kOk;
}

MidiResult VirtualMidiSystem::ResetInput(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    Input* input = FindInput(handle);
    if (input == nullptr) return mr::kInvalidHandle;
    std::lock_guard deliver(input->deliver);
    input->started = false;
    // Lent buffers are forgotten without a callback; the caller gets none of them back.
    input->lent.clear();
    return mr::kOk;
}

MidiResult VirtualMidiSystem::CloseInput(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    Input* input = FindInput(handle);
    if (input == nullptr) return mr::kInvalidHandle;
    std::lock_guard deliver(input->deliver);
    // A port with buffers still lent cannot close; `ResetInput` empties them first.
    if (!input->lent.empty()) return mr::kStillPlaying;
    input->handle = 0;
    input->proc = nullptr;
    input->instance = nullptr;
    input->started = false;
    return mr::kOk;
}

bool VirtualMidiSystem::InputErrorText(MidiResult code, std::string& text) {
    return MidiErrorText(code, text);
}

unsigned VirtualMidiSystem::OutputCount() {
    std::lock_guard lock(mutex_);
    if (listing_fails_) return 0;
    return static_cast<unsigned>(
        std::count_if(outputs_.begin(), outputs_.end(), [](const auto& o) { return o->present; }));
}

MidiResult VirtualMidiSystem::OutputName(int id, std::string& name) {
    std::lock_guard lock(mutex_);
    if (id == -1) {
        name = kMapperName;
        return mr::kOk;
    }
    const Output* output = ListedOutput(id);
    if (output == nullptr) return mr::kBadDeviceId;
    name = output->name;
    return mr::kOk;
}

MidiResult VirtualMidiSystem::OpenOutput(int id, MidiProc proc, void* instance,
                                         MidiHandle& handle) {
    std::lock_guard lock(mutex_);
    handle = 0;
    if (id == -1) id = 0;  // the mapper plays through the first port
    Output* listed = ListedOutput(id);
    if (listed == nullptr) return mr::kBadDeviceId;
    Output& output = *listed;
    if (output.held || output.handle != 0) return mr::kAllocated;
    output.handle = next_handle_++;
    output.proc = proc;
    output.instance = instance;
    handle = output.handle;
    return mr::kOk;
}

// Fails only for an unknown handle; sending to an absent port still reports kOk.
MidiResult VirtualMidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    std::lock_guard lock(mutex_);
    Output* output = FindOutput(handle);
    if (output == nullptr) return mr::kInvalidHandle;
    if (output->present) output->shorts.push_back(message);  // else: nobody is there
    return mr::kOk;
}

MidiResult VirtualMidiSystem::SendLong(MidiHandle handle, SysexBuffer* buffer) {
    MidiProc proc = nullptr;
    void* instance = nullptr;
    {
        std::lock_guard lock(mutex_);
        Output* output = FindOutput(handle);
        if (output == nullptr) return mr::kInvalidHandle;
        if (buffer == nullptr || buffer->recorded > buffer->size) return mr::kInvalidParam;
        // Recorded even when the port is absent, unlike short messages.
        output->longs.emplace_back(buffer->data, buffer->data + buffer->recorded);
        proc = output->proc;
        instance = output->instance;
    }
    // Called after `mutex_` is released, so the callback can call into this system again without
    // deadlocking on the non-recursive mutex.
    if (proc != nullptr)
        proc(instance, MidiNotice::LongDone, reinterpret_cast<std::uintptr_t>(buffer), 0);
    return mr::kOk;
}

MidiResult VirtualMidiSystem::CloseOutput(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    Output* output = FindOutput(handle);
    if (output == nullptr) return mr::kInvalidHandle;
    // The recordings stay, so a reopened port appends to what it sent before.
    output->handle = 0;
    output->proc = nullptr;
    output->instance = nullptr;
    return mr::kOk;
}

bool VirtualMidiSystem::OutputErrorText(MidiResult code, std::string& text) {
    return MidiErrorText(code, text);
}

}  // namespace tessaro::platform
