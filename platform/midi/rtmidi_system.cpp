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

#include "platform/midi/error_texts.h"
#include "platform/midi/jack_midi_in.h"
#include "platform/midi/message_splitter.h"
#include "platform/midi/port_names.h"

namespace tessaro::platform {

namespace mr = midi_result;

namespace {

using Clock = std::chrono::steady_clock;

// The libraries below RtMidi talk to the terminal about every back end they cannot
// reach; a missing ALSA sequencer or JACK server is normal here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

void SilenceBackEnds() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&QuietAlsa);
        jack_set_error_function(&QuietJack);
        jack_set_info_function(&QuietJack);
    });
}

// RtMidi reports through this callback instead of the terminal once it is set; the last
// report makes the call that caused it fail.
struct ErrorSink {
    bool failed = false;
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

bool AlsaWorks() {
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(seq);
    return true;
}

bool JackWorks() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("tessaro-probe", JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

std::vector<RtMidi::Api> WorkingApis() {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> working;
    for (RtMidi::Api api : compiled) {
        if ((api == RtMidi::LINUX_ALSA && AlsaWorks()) ||
            (api == RtMidi::UNIX_JACK && JackWorks())) {
            working.push_back(api);
        }
    }
    return working;
}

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
};

bool IsOwnPort(const std::string& raw, const std::string& client_name) {
    return raw.compare(0, client_name.size(), client_name) == 0 &&
           raw.size() > client_name.size() &&
           (raw[client_name.size()] == ':' || raw[client_name.size()] == '-');
}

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
    InputPort(MidiProc proc, void* instance)
        : jack_(std::make_unique<JackMidiIn>()), proc_(proc), instance_(instance) {}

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

class RtMidiSystem : public MidiSystem {
  public:
    explicit RtMidiSystem(std::string client_name) : client_name_(std::move(client_name)) {
        SilenceBackEnds();
    }

    unsigned InputCount() override {
        inputs_ = List<RtMidiIn>();
        return static_cast<unsigned>(inputs_.size());
    }

    MidiResult InputName(unsigned id, std::string& name) override {
        if (id >= inputs_.size()) return mr::kBadDeviceId;
        name = inputs_[id].name;
        return mr::kOk;
    }

    MidiResult OpenInput(unsigned id, MidiProc proc, void* instance, MidiHandle& handle) override {
        handle = 0;
        if (id >= inputs_.size()) return mr::kBadDeviceId;
        if (inputs_[id].api == RtMidi::UNIX_JACK) {
            auto input = std::make_unique<InputPort>(proc, instance);
            if (!input->OpenJack(client_name_, inputs_[id].raw)) return mr::kError;
            handle = reinterpret_cast<MidiHandle>(input.get());
            open_inputs_[handle] = std::move(input);
            return mr::kOk;
        }
        auto sink = std::make_unique<ErrorSink>();
        auto port = MakePort<RtMidiIn>(inputs_[id].api, client_name_, *sink);
        if (!port) return mr::kNoDriver;
        unsigned index = 0;
        if (!FindPort(*port, inputs_[id].raw, index)) return mr::kBadDeviceId;
        auto input = std::make_unique<InputPort>(std::move(port), std::move(sink), proc, instance);
        if (!input->Open(index)) return mr::kError;
        handle = reinterpret_cast<MidiHandle>(input.get());
        open_inputs_[handle] = std::move(input);
        return mr::kOk;
    }

    MidiResult AddInputBuffer(MidiHandle handle, SysexBuffer* buffer) override {
        InputPort* input = Input(handle);
        if (input == nullptr) return mr::kInvalidHandle;
        if (buffer == nullptr || buffer->data == nullptr || buffer->size == 0)
            return mr::kInvalidParam;
        input->Lend(buffer);
        return mr::kOk;
    }

    MidiResult StartInput(MidiHandle handle) override {
        InputPort* input = Input(handle);
        if (input == nullptr) return mr::kInvalidHandle;
        input->Start();
        return mr::kOk;
    }

    MidiResult ResetInput(MidiHandle handle) override {
        InputPort* input = Input(handle);
        if (input == nullptr) return mr::kInvalidHandle;
        input->Reset();
        return mr::kOk;
    }

    MidiResult CloseInput(MidiHandle handle) override {
        return open_inputs_.erase(handle) == 1 ? mr::kOk : mr::kInvalidHandle;
    }

    bool InputErrorText(MidiResult code, std::string& text) override {
        return MidiErrorText(code, text);
    }

    unsigned OutputCount() override {
        outputs_ = List<RtMidiOut>();
        return static_cast<unsigned>(outputs_.size());
    }

    MidiResult OutputName(int id, std::string& name) override {
        if (id == -1) {
            name = "MIDI Mapper";
            return mr::kOk;
        }
        if (id < 0 || static_cast<std::size_t>(id) >= outputs_.size()) return mr::kBadDeviceId;
        name = outputs_[static_cast<std::size_t>(id)].name;
        return mr::kOk;
    }

    MidiResult OpenOutput(int id, MidiProc proc, void* instance, MidiHandle& handle) override {
        handle = 0;
        if (id == -1) id = 0;  // the mapper plays through the first port
        if (id < 0 || static_cast<std::size_t>(id) >= outputs_.size()) return mr::kBadDeviceId;
        const PortRef& ref = outputs_[static_cast<std::size_t>(id)];
        auto output = std::make_unique<OutputPort>();
        output->sink = std::make_unique<ErrorSink>();
        output->port = MakePort<RtMidiOut>(ref.api, client_name_, *output->sink);
        if (!output->port) return mr::kNoDriver;
        unsigned index = 0;
        if (!FindPort(*output->port, ref.raw, index)) return mr::kBadDeviceId;
        output->port->openPort(index, "out");
        if (output->sink->failed || !output->port->isPortOpen()) return mr::kError;
        output->proc = proc;
        output->instance = instance;
        handle = reinterpret_cast<MidiHandle>(output.get());
        open_outputs_[handle] = std::move(output);
        return mr::kOk;
    }

    MidiResult SendShort(MidiHandle handle, std::uint32_t message) override {
        OutputPort* output = Output(handle);
        if (output == nullptr) return mr::kInvalidHandle;
        const unsigned char bytes[3] = {static_cast<unsigned char>(message & 0xFF),
                                        static_cast<unsigned char>((message >> 8) & 0xFF),
                                        static_cast<unsigned char>((message >> 16) & 0xFF)};
        return Send(*output, bytes, ShortLength(bytes[0]));
    }

    MidiResult SendLong(MidiHandle handle, SysexBuffer* buffer) override {
        OutputPort* output = Output(handle);
        if (output == nullptr) return mr::kInvalidHandle;
        if (buffer == nullptr || buffer->recorded > buffer->size) return mr::kInvalidParam;
        if (buffer->recorded > 0) {
            const MidiResult result = Send(*output, buffer->data, buffer->recorded);
            if (result != mr::kOk) return result;
        }
        // RtMidi sends at once: the block is finished now.
        if (output->proc != nullptr) {
            output->proc(output->instance, MidiNotice::LongDone,
                         reinterpret_cast<std::uintptr_t>(buffer), 0);
        }
        return mr::kOk;
    }

    MidiResult CloseOutput(MidiHandle handle) override {
        return open_outputs_.erase(handle) == 1 ? mr::kOk : mr::kInvalidHandle;
    }

    bool OutputErrorText(MidiResult code, std::string& text) override {
        return MidiErrorText(code, text);
    }

  private:
    template <class Port>
    std::vector<PortRef> List() {
        std::vector<PortRef> refs;
        std::vector<std::string> raws;
        for (RtMidi::Api api : WorkingApis()) {
            ErrorSink sink;
            auto port = MakePort<Port>(api, client_name_, sink);
            if (!port) continue;
            const unsigned count = port->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                std::string raw = port->getPortName(i);
                if (raw.empty() || IsOwnPort(raw, client_name_)) continue;
                refs.push_back({api, raw, {}});
                raws.push_back(raw);
            }
        }
        const std::vector<std::string> names = ProductNamesOf(raws);
        for (std::size_t i = 0; i < refs.size(); ++i) refs[i].name = names[i];
        return refs;
    }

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
    std::vector<PortRef> inputs_, outputs_;
    std::map<MidiHandle, std::unique_ptr<InputPort>> open_inputs_;
    std::map<MidiHandle, std::unique_ptr<OutputPort>> open_outputs_;
};

}  // namespace

std::unique_ptr<MidiSystem> CreateRtMidiSystem(const std::string& client_name) {
    return std::make_unique<RtMidiSystem>(client_name);
}

}  // namespace tessaro::platform
