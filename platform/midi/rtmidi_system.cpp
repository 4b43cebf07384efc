#include "platform/midi/rtmidi_system.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi/alsa_port_watch.h"
#include "platform/midi/error_texts.h"
#include "platform/midi/jack_midi_in.h"
#include "platform/midi/jack_port_watch.h"
#include "platform/midi/message_splitter.h"
#include "platform/midi/port_table.h"
#include "platform/midi/quiet_back_ends.h"

namespace tessaro::platform {

namespace mr = midi_result;

namespace {

using Clock = std::chrono::steady_clock;

// How long a closing JACK output waits for the server's cycles at most: a stalled server
// does not hold up a close for long.
constexpr std::chrono::milliseconds kLastCyclesLimit{500};

// RtMidi reports through this callback instead of the terminal once it is set; the last
// report makes the call that caused it fail.
struct ErrorSink {
    bool failed = false;
    std::uint64_t server = 0;  // for JACK: which server connection of the watch it was made in
    static void Report(RtMidiError::Type type, const std::string&, void* user) {
        if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) {
            static_cast<ErrorSink*>(user)->failed = true;
        }
    }
};

// RtMidi's constructors write to std::cerr before an error callback can be set.
class MutedCerr {
  public:
    MutedCerr() : saved_(std::cerr.rdbuf(nullptr)) {}
    ~MutedCerr() {
        std::cerr.rdbuf(saved_);
        std::cerr.clear();
    }

  private:
    std::streambuf* saved_;
};

template <class Port>
std::unique_ptr<Port> MakePort(RtMidi::Api api, const std::string& client_name, ErrorSink& sink) {
    std::unique_ptr<Port> port;
    try {
        MutedCerr muted;
        port = std::make_unique<Port>(api, client_name);
    } catch (const RtMidiError&) {
        return nullptr;
    }
    port->setErrorCallback(&ErrorSink::Report, &sink);
    return port;
}

struct PortRef {
    RtMidi::Api api;
    std::string raw;   // the back end's own name
    std::string name;  // what the user sees
    std::uint64_t identity = 0;
};

// Looks the port up again by its back-end name: numbers shift when ports come and go.
template <class Port>
bool FindPort(Port& port, const std::string& raw, unsigned& index) {
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (port.getPortName(i) == raw) {
            index = i;
            return true;
        }
    }
    return false;
}

// Clients of a server that went away, never closed (libjack can crash closing them), kept
// reachable for the rest of the run: their threads may still look at them.
void LeaveBehind(void* client) {
    static auto* mutex = new std::mutex;
    static auto* clients = new std::vector<void*>;
    std::lock_guard lock(*mutex);
    clients->push_back(client);
}

unsigned ShortLength(std::uint8_t status) {
    if (status >= 0xF4) return 1;
    if (status == 0xF1 || status == 0xF3) return 2;
    if (status == 0xF2) return 3;
    if (status >= 0xC0 && status <= 0xDF) return 2;
    return 3;
}

class InputPort {
  public:
    InputPort(std::unique_ptr<RtMidiIn> port, std::unique_ptr<ErrorSink> sink, MidiProc proc,
              void* instance)
        : sink_(std::move(sink)), port_(std::move(port)), proc_(proc), instance_(instance) {}
    // A JACK source, read by our own JACK input (RtMidi's holds back every message after
    // a system-exclusive one without F7).
    InputPort(std::unique_ptr<JackMidiIn> jack, MidiProc proc, void* instance)
        : jack_(std::move(jack)), proc_(proc), instance_(instance) {}

    ~InputPort() {
        Reset();
        if (port_) {
            port_->cancelCallback();
            port_->closePort();
        }
        if (jack_) jack_->Close();
    }

    bool OpenJack(const std::string& client_name, const std::string& source) {
        return jack_->Open(client_name, source, &InputPort::OnBytes, this);
    }
    // The server of the JACK input has gone: nothing of its client may be called any more.
    JackMidiIn* AbandonJack() {
        Reset();
        return jack_.release();
    }
    bool IsJack() const { return jack_ != nullptr; }
    // Closes the JACK port and hands back its client for the next open.
    std::unique_ptr<JackMidiIn> GiveBackJack() {
        if (!jack_) return nullptr;
        Reset();
        jack_->Close();
        return std::move(jack_);
    }

    // Closes the port and hands back its RtMidi client for the next open (none for JACK).
    std::unique_ptr<RtMidiIn> GiveBack(std::unique_ptr<ErrorSink>& sink) {
        if (!port_) return nullptr;
        Reset();
        port_->cancelCallback();
        port_->closePort();
        sink = std::move(sink_);
        return std::move(port_);
    }

    bool Open(unsigned index) {
        port_->ignoreTypes(false, false, false);  // the callback decides what is dropped
        port_->setCallback(&InputPort::OnMessage, this);
        port_->openPort(index, "in");
        return !sink_->failed && port_->isPortOpen();
    }

    void Lend(SysexBuffer* buffer) {
        buffer->recorded = 0;
        buffer->next = lent_.load(std::memory_order_relaxed);
        while (!lent_.compare_exchange_weak(buffer->next, buffer, std::memory_order_release,
                                            std::memory_order_relaxed)) {
        }
    }

    void Start() {
        started_at_ns_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        started_.store(true);
    }

    // After this the callback touches neither the owner's callback nor its buffers.
    void Reset() {
        started_.store(false);
        while (in_callback_.load() != 0) std::this_thread::yield();
        lent_.store(nullptr);
        own_ = nullptr;
    }

  private:
    // The back end's thread (ALSA's): no allocation, no waiting. What RtMidi hands over
    // is split again, so that a system-exclusive message ends at the next status byte.
    static void OnMessage(double, std::vector<unsigned char>* message, void* user) {
        auto* self = static_cast<InputPort*>(user);
        if (message == nullptr || message->empty()) return;
        self->splitter_.Feed(message->data(), message->size(),
                             [self](const std::uint8_t* bytes, std::size_t size, bool continues) {
                                 OnBytes(self, bytes, size, continues);
                             });
    }

    // JACK's process thread, or the above: one whole message.
    static void OnBytes(void* user, const std::uint8_t* bytes, std::size_t size,
                        bool continues) noexcept {
        auto* self = static_cast<InputPort*>(user);
        self->in_callback_.fetch_add(1);
        if (self->started_.load() && size > 0) self->Dispatch(bytes, size, continues);
        self->in_callback_.fetch_sub(1);
    }

    std::uint32_t Timestamp() const {
        const auto since = Clock::now().time_since_epoch().count() -
                           started_at_ns_.load(std::memory_order_relaxed);
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(since)).count());
    }

    SysexBuffer* TakeBuffer() {
        if (own_ == nullptr) own_ = lent_.exchange(nullptr, std::memory_order_acquire);
        SysexBuffer* buffer = own_;
        if (buffer != nullptr) own_ = buffer->next;
        return buffer;
    }

    // `continues`: a piece of a system-exclusive message that more pieces follow.
    void Dispatch(const std::uint8_t* bytes, std::size_t size, bool continues) {
        const std::uint32_t timestamp = Timestamp();
        const bool sysex = bytes[0] == 0xF0 || bytes[0] == 0xF7 || bytes[0] < 0x80;  // or a piece
        if (!sysex) {
            std::uint32_t packed = 0;
            const std::size_t n = std::min<std::size_t>(size, 3);
            for (std::size_t i = 0; i < n; ++i)
                packed |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
            proc_(instance_, MidiNotice::Data, packed, timestamp);
            return;
        }
        // A message longer than one buffer fills several; without a buffer it is lost.
        std::size_t offset = 0;
        while (offset < size) {
            SysexBuffer* buffer = TakeBuffer();
            if (buffer == nullptr) return;
            const std::size_t n = std::min<std::size_t>(buffer->size, size - offset);
            std::memcpy(buffer->data, bytes + offset, n);
            buffer->recorded = static_cast<std::uint32_t>(n);
            offset += n;
            const bool complete = offset < size || continues || bytes[size - 1] == 0xF7;
            proc_(instance_, complete ? MidiNotice::LongData : MidiNotice::LongError,
                  reinterpret_cast<std::uintptr_t>(buffer), timestamp);
            if (n == 0) return;
        }
    }

    std::unique_ptr<ErrorSink> sink_;
    std::unique_ptr<RtMidiIn> port_;
    std::unique_ptr<JackMidiIn> jack_;

  public:
    std::uint64_t server = 0;  // JACK: the watch's connection the input was opened under

  private:
    MessageSplitter splitter_;  // RtMidi's thread's own
    MidiProc proc_;
    void* instance_;
    std::atomic<bool> started_{false};
    std::atomic<int> in_callback_{0};
    std::atomic<Clock::rep> started_at_ns_{0};
    std::atomic<SysexBuffer*> lent_{nullptr};  // pushed by the owner
    SysexBuffer* own_ = nullptr;               // taken over by the callback
};

struct OutputPort {
    std::unique_ptr<ErrorSink> sink;
    std::unique_ptr<RtMidiOut> port;
    MidiProc proc = nullptr;
    void* instance = nullptr;
};

// Opening and closing may wait on the back end (a hung JACK client holds up every port
// registration): the program does them on a worker of its own while its user-interface
// thread lists ports and sends. The lists and the open ports are each under a lock held
// only for a look-up; the back ends' clients under one held for a whole open or close.
class RtMidiSystem : public MidiSystem {
  public:
    explicit RtMidiSystem(std::string client_name)
        : client_name_(std::move(client_name)),
          table_(client_name_),
          jack_watch_(table_, client_name_ + "-watch"),
          alsa_watch_(table_, client_name_ + "-watch") {
        SilenceBackEnds();
    }

    // Nothing of a client whose server has gone is called, not even to close it.
    ~RtMidiSystem() override {
        std::lock_guard back_end(back_end_mutex_);
        std::lock_guard open(open_mutex_);
        for (auto& [handle, input] : open_inputs_) {
            if (input->IsJack() && ServerGone(input->server)) LeaveBehind(input->AbandonJack());
        }
        for (auto& [handle, output] : open_outputs_) LeaveIfGone(output->port, output->sink);
        for (auto& [api, client] : spare_outputs_) LeaveIfGone(client.port, client.sink);
        for (auto& [api, client] : spare_inputs_) LeaveIfGone(client.port, client.sink);
        if (spare_jack_input_ && ServerGone(spare_jack_input_server_))
            LeaveBehind(spare_jack_input_.release());
    }

    MidiPresence* Presence() override { return &table_; }

    // Each thread counts and opens on a list of its own: a number is never taken from a
    // list another thread made since.
    unsigned InputCount() override {
        std::vector<PortRef> listed = Listed(true);
        std::lock_guard lock(lists_mutex_);
        auto& mine = inputs_[std::this_thread::get_id()];
        mine = std::move(listed);
        return static_cast<unsigned>(mine.size());
    }

    MidiResult InputName(unsigned id, std::string& name) override {
        PortRef ref;
        if (!Ref(true, id, ref)) return mr::kBadDeviceId;
        name = ref.name;
        return mr::kOk;
    }

    MidiResult OpenInput(unsigned id, MidiProc proc, void* instance, MidiHandle& handle) override {
        handle = 0;
        PortRef ref;
        // The port counted is the one opened: gone since, it is not opened in its place by
        // one that took its name or number.
        if (!Ref(true, id, ref) || !table_.HasIdentity(ref.identity)) return mr::kBadDeviceId;
        std::lock_guard back_end(back_end_mutex_);
        // JACK inputs have a client of their own; the output's client is made first, while
        // none of ours is connected.
        PrepareClients(ref.api);
        std::unique_ptr<InputPort> input;
        if (ref.api == RtMidi::UNIX_JACK) {
            input = std::make_unique<InputPort>(TakeJackInput(), proc, instance);
            input->server = spare_jack_input_server_;
            if (!input->OpenJack(client_name_, ref.raw)) {
                if (ServerGone(input->server)) {
                    LeaveBehind(input->AbandonJack());
                } else {
                    spare_jack_input_ = input->GiveBackJack();
                }
                return mr::kError;
            }
        } else {
            Client<RtMidiIn> client = Take(spare_inputs_, ref.api);
            auto sink = std::move(client.sink);
            auto port = std::move(client.port);
            if (!port) return mr::kNoDriver;
            unsigned index = 0;
            if (!FindPort(*port, ref.raw, index)) {
                Keep(spare_inputs_, Client<RtMidiIn>{std::move(port), std::move(sink)});
                return mr::kBadDeviceId;
            }
            input = std::make_unique<InputPort>(std::move(port), std::move(sink), proc, instance);
            if (!input->Open(index)) return mr::kError;
        }
        handle = reinterpret_cast<MidiHandle>(input.get());
        std::lock_guard open(open_mutex_);
        open_inputs_[handle] = std::move(input);
        return mr::kOk;
    }

    MidiResult AddInputBuffer(MidiHandle handle, SysexBuffer* buffer) override {
        std::lock_guard open(open_mutex_);
        InputPort* input = Input(handle);
        if (input == nullptr) return mr::kInvalidHandle;
        if (buffer == nullptr || buffer->data == nullptr || buffer->size == 0)
            return mr::kInvalidParam;
        input->Lend(buffer);
        return mr::kOk;
    }

    MidiResult StartInput(MidiHandle handle) override {
        std::lock_guard open(open_mutex_);
        InputPort* input = Input(handle);
        if (input == nullptr) return mr::kInvalidHandle;
        input->Start();
        return mr::kOk;
    }

    MidiResult ResetInput(MidiHandle handle) override {
        std::lock_guard open(open_mutex_);
        InputPort* input = Input(handle);
        if (input == nullptr) return mr::kInvalidHandle;
        input->Reset();
        return mr::kOk;
    }

    MidiResult CloseInput(MidiHandle handle) override {
        std::unique_ptr<InputPort> input;
        {
            std::lock_guard open(open_mutex_);
            const auto it = open_inputs_.find(handle);
            if (it == open_inputs_.end()) return mr::kInvalidHandle;
            input = std::move(it->second);
            open_inputs_.erase(it);
        }
        std::lock_guard back_end(back_end_mutex_);
        if (input->IsJack()) {
            if (ServerGone(input->server)) {
                LeaveBehind(input->AbandonJack());
            } else if (auto jack = input->GiveBackJack(); jack && jack->HasClient()) {
                spare_jack_input_ = std::move(jack);
                spare_jack_input_server_ = input->server;
            }
            return mr::kOk;
        }
        Client<RtMidiIn> client;
        client.port = input->GiveBack(client.sink);
        input.reset();
        Keep(spare_inputs_, std::move(client));
        return mr::kOk;
    }

    bool InputErrorText(MidiResult code, std::string& text) override {
        return MidiErrorText(code, text);
    }

    unsigned OutputCount() override {
        std::vector<PortRef> listed = Listed(false);
        std::lock_guard lock(lists_mutex_);
        auto& mine = outputs_[std::this_thread::get_id()];
        mine = std::move(listed);
        return static_cast<unsigned>(mine.size());
    }

    MidiResult OutputName(int id, std::string& name) override {
        if (id == -1) {
            name = "MIDI Mapper";
            return mr::kOk;
        }
        PortRef ref;
        if (id < 0 || !Ref(false, static_cast<unsigned>(id), ref)) return mr::kBadDeviceId;
        name = ref.name;
        return mr::kOk;
    }

    MidiResult OpenOutput(int id, MidiProc proc, void* instance, MidiHandle& handle) override {
        handle = 0;
        if (id == -1) id = 0;  // the mapper plays through the first port
        PortRef ref;
        if (id < 0 || !Ref(false, static_cast<unsigned>(id), ref) ||
            !table_.HasIdentity(ref.identity))
            return mr::kBadDeviceId;
        std::lock_guard back_end(back_end_mutex_);
        auto output = std::make_unique<OutputPort>();
        PrepareClients(ref.api);
        Client<RtMidiOut> client = Take(spare_outputs_, ref.api);
        output->sink = std::move(client.sink);
        output->port = std::move(client.port);
        if (!output->port) return mr::kNoDriver;
        unsigned index = 0;
        if (!FindPort(*output->port, ref.raw, index)) {
            Keep(spare_outputs_,
                 Client<RtMidiOut>{std::move(output->port), std::move(output->sink)});
            return mr::kBadDeviceId;
        }
        output->port->openPort(index, "out");
        if (output->sink->failed || !output->port->isPortOpen()) return mr::kError;
        output->proc = proc;
        output->instance = instance;
        handle = reinterpret_cast<MidiHandle>(output.get());
        std::lock_guard open(open_mutex_);
        open_outputs_[handle] = std::move(output);
        return mr::kOk;
    }

    MidiResult SendShort(MidiHandle handle, std::uint32_t message) override {
        std::lock_guard open(open_mutex_);
        OutputPort* output = Output(handle);
        if (output == nullptr) return mr::kInvalidHandle;
        const unsigned char bytes[3] = {static_cast<unsigned char>(message & 0xFF),
                                        static_cast<unsigned char>((message >> 8) & 0xFF),
                                        static_cast<unsigned char>((message >> 16) & 0xFF)};
        return Send(*output, bytes, ShortLength(bytes[0]));
    }

    MidiResult SendLong(MidiHandle handle, SysexBuffer* buffer) override {
        MidiProc proc = nullptr;
        void* instance = nullptr;
        {
            std::lock_guard open(open_mutex_);
            OutputPort* output = Output(handle);
            if (output == nullptr) return mr::kInvalidHandle;
            if (buffer == nullptr || buffer->recorded > buffer->size) return mr::kInvalidParam;
            if (buffer->recorded > 0) {
                const MidiResult result = Send(*output, buffer->data, buffer->recorded);
                if (result != mr::kOk) return result;
            }
            proc = output->proc;
            instance = output->instance;
        }
        // RtMidi sends at once: the block is finished now.
        if (proc != nullptr) {
            proc(instance, MidiNotice::LongDone, reinterpret_cast<std::uintptr_t>(buffer), 0);
        }
        return mr::kOk;
    }

    MidiResult CloseOutput(MidiHandle handle) override {
        std::unique_ptr<OutputPort> output;
        {
            std::lock_guard open(open_mutex_);
            const auto it = open_outputs_.find(handle);
            if (it == open_outputs_.end()) return mr::kInvalidHandle;
            output = std::move(it->second);
            open_outputs_.erase(it);
        }
        std::lock_guard back_end(back_end_mutex_);
        Client<RtMidiOut> client{std::move(output->port), std::move(output->sink)};
        if (LeaveIfGone(client.port, client.sink)) return mr::kOk;
        // RtMidi's JACK port writes out what was sent in the next cycle and may be dropped
        // right after it; a reader the server runs ahead of it (a surface that also feeds
        // us) takes that a cycle later. The last messages (the surface's reset at closing)
        // reach it only if the port lives two more cycles.
        if (client.port->getCurrentApi() == RtMidi::UNIX_JACK)
            jack_watch_.WaitForCycles(2, kLastCyclesLimit);
        client.port->closePort();
        Keep(spare_outputs_, std::move(client));
        return mr::kOk;
    }

    bool OutputErrorText(MidiResult code, std::string& text) override {
        return MidiErrorText(code, text);
    }

  private:
    // A back end's client for RtMidi's ports: one made when the system was, or kept from a
    // port that was closed, so that opening a port makes no client and closing one ends
    // none. A new JACK client that starts while one of ours is connected can take the
    // server a second to let in.
    template <class Port>
    struct Client {
        std::unique_ptr<Port> port;
        std::unique_ptr<ErrorSink> sink;
    };
    template <class Port>
    Client<Port> Take(std::map<RtMidi::Api, Client<Port>>& spare, RtMidi::Api api) {
        Client<Port> client;
        const std::uint64_t server = api == RtMidi::UNIX_JACK ? jack_watch_.Connections() : 0;
        const auto it = spare.find(api);
        if (it != spare.end()) {
            // A JACK client from before the server went away is of no use any more, and
            // libjack can crash closing it: it is left as it is.
            if (it->second.sink->server == server) {
                client = std::move(it->second);
            } else {
                LeaveBehind(it->second.port.release());
                LeaveBehind(it->second.sink.release());
            }
            spare.erase(it);
        }
        if (!client.port) {
            client.sink = std::make_unique<ErrorSink>();
            client.sink->server = server;
            client.port = MakePort<Port>(api, client_name_, *client.sink);
        }
        if (client.sink) client.sink->failed = false;
        return client;
    }
    // A client whose port failed to open is not kept: its server may be gone.
    template <class Port>
    static void Keep(std::map<RtMidi::Api, Client<Port>>& spare, Client<Port> client) {
        if (client.port && !client.sink->failed)
            spare.try_emplace(client.port->getCurrentApi(), std::move(client));
    }
    // A JACK client made under an earlier connection of the watch, or while it has none,
    // belongs to a server that went away.
    bool ServerGone(std::uint64_t server) const {
        return server != 0 && (!jack_watch_.Connected() || jack_watch_.Connections() != server);
    }
    // RtMidi's client of a server that went away is left as it is, never closed.
    template <class Port>
    bool LeaveIfGone(std::unique_ptr<Port>& port, std::unique_ptr<ErrorSink>& sink) {
        if (!port || !sink || !ServerGone(sink->server)) return false;
        LeaveBehind(port.release());
        LeaveBehind(sink.release());
        return true;
    }
    // Our own JACK input, with the client it kept from an earlier open of this server.
    std::unique_ptr<JackMidiIn> TakeJackInput() {
        const std::uint64_t server = jack_watch_.Connections();
        std::unique_ptr<JackMidiIn> jack = std::move(spare_jack_input_);
        if (jack && spare_jack_input_server_ != server) {
            LeaveBehind(jack.release());  // see Take
        }
        spare_jack_input_server_ = server;
        return jack ? std::move(jack) : std::make_unique<JackMidiIn>();
    }

    // Both kinds of client for a back end, made while none of our ports is connected.
    void PrepareClients(RtMidi::Api api) {
        {
            std::lock_guard open(open_mutex_);
            if (!open_inputs_.empty() || !open_outputs_.empty()) return;
        }
        if (api != RtMidi::UNIX_JACK && spare_inputs_.count(api) == 0)
            spare_inputs_.emplace(api, Take(spare_inputs_, api));
        if (spare_outputs_.count(api) == 0) spare_outputs_.emplace(api, Take(spare_outputs_, api));
    }

    // The ports as the watches last heard of them: counting them asks no back end.
    std::vector<PortRef> Listed(bool inputs) const {
        std::vector<PortRef> refs;
        for (ListedPort& port : table_.List(inputs)) {
            refs.push_back(
                {port.back_end == MidiBackEnd::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK,
                 std::move(port.raw), std::move(port.name), port.identity});
        }
        return refs;
    }
    // Port `id` of the list this thread counted last.
    bool Ref(bool inputs, unsigned id, PortRef& ref) {
        std::lock_guard lock(lists_mutex_);
        const auto& lists = inputs ? inputs_ : outputs_;
        const auto it = lists.find(std::this_thread::get_id());
        if (it == lists.end() || id >= it->second.size()) return false;
        ref = it->second[id];
        return true;
    }

    // Under the open ports' lock, so that the port is not closed under the send.
    static MidiResult Send(OutputPort& output, const unsigned char* bytes, std::size_t size) {
        output.sink->failed = false;
        output.port->sendMessage(bytes, size);
        return output.sink->failed ? mr::kError : mr::kOk;
    }

    InputPort* Input(MidiHandle handle) {
        const auto it = open_inputs_.find(handle);
        return it == open_inputs_.end() ? nullptr : it->second.get();
    }
    OutputPort* Output(MidiHandle handle) {
        const auto it = open_outputs_.find(handle);
        return it == open_outputs_.end() ? nullptr : it->second.get();
    }

    const std::string client_name_;
    PortTable table_;  // before the watches that fill it
    JackPortWatch jack_watch_;
    AlsaPortWatch alsa_watch_;
    std::mutex lists_mutex_;
    std::map<std::thread::id, std::vector<PortRef>> inputs_, outputs_;  // each thread's list
    std::mutex open_mutex_;
    std::map<MidiHandle, std::unique_ptr<InputPort>> open_inputs_;
    std::map<MidiHandle, std::unique_ptr<OutputPort>> open_outputs_;
    // Under this one: the clients kept for later opens.
    std::mutex back_end_mutex_;
    std::map<RtMidi::Api, Client<RtMidiIn>> spare_inputs_;
    std::map<RtMidi::Api, Client<RtMidiOut>> spare_outputs_;
    std::unique_ptr<JackMidiIn> spare_jack_input_;
    std::uint64_t spare_jack_input_server_ = 0;
};

}  // namespace

std::unique_ptr<MidiSystem> CreateRtMidiSystem(const std::string& client_name) {
    return std::make_unique<RtMidiSystem>(client_name);
}

}  // namespace tessaro::platform
