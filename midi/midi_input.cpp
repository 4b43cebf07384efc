/*
 * Wraps one system MIDI input port for the user-interface thread. Open builds the ring, the
 * lost-control table and the callback record, opens the port and lends it the sysex buffers; the
 * system's thread then fills the ring through MidiHandler and raises the wake, which runs OnWake
 * here. OnWake calls OnMidiInput, whose handler pulls events with TakeEvent. After the drain, it
 * reports each lost item through OnOverflow and queues the latest lost control values in
 * recovered_. Close and Detach stop reception before freeing anything the callback can still
 * reach.
 */
#include "midi/midi_input.h"

#include <algorithm>
#include <cstring>

namespace tessaro {

namespace mr = platform::midi_result;

TMidiInput::TMidiInput(platform::MidiSystem& system, platform::UiThread& ui) : system_(system) {
    // Port counts above 65535 are capped to fit the 16-bit field.
    device_count_ = static_cast<std::uint16_t>(std::min(system_.InputCount(), 65535u));
    // Throws when the system has no input port, before the wake exists.
    SetDeviceID(0);
    wake_ = ui.CreateWake([this] { OnWake(); });
}

TMidiInput::~TMidiInput() {
    if (handle_ != 0) {
        try {
            Close();
        } catch (const TessaroError&) {
            // Destruction goes on; the port is gone with the program's session anyway.
        }
        // Close can throw before the port is closed, or leave handle_ set when CloseInput fails,
        // so the handle is closed once more here.
        if (handle_ != 0) system_.CloseInput(handle_);
    }
    // Released in the body, before any member goes, so a raise still pending is dropped rather
    // than run against a half-destroyed object.
    wake_.reset();
}

void TMidiInput::Check(platform::MidiResult result) {
    // The code is stored on success too, so Error() always holds the latest result.
    error_ = result;
    if (result != mr::kOk) throw EMidiInputError(ErrorText(result));
}

std::string TMidiInput::ErrorText(std::uint16_t code) const {
    std::string text;
    if (!system_.InputErrorText(code, text)) return kErrorOutOfRange;
    return text;
}

void TMidiInput::SetDeviceID(int id) {
    if (open_) throw EMidiInputError("Change to DeviceID while device was open");
    if (id < 0 || static_cast<unsigned>(id) >= system_.InputCount())
        throw EMidiInputError("Invalid device ID");
    device_id_ = static_cast<std::uint16_t>(id);
    std::string name;
    Check(system_.InputName(device_id_, name));
    product_name_ = name;
}

void TMidiInput::SetProductName(const std::string& name) {
    if (open_) throw EMidiInputError("Change to ProductName while device was open");
    const unsigned count = system_.InputCount();
    for (unsigned n = 0; n < count; ++n) {
        std::string port_name;
        Check(system_.InputName(n, port_name));
        if (port_name == name) {
            SetDeviceID(static_cast<int>(n));
            return;
        }
    }
    throw EMidiInputError("MIDI Input Device " + name + " not installed ");
}

void TMidiInput::SetCapacity(std::uint16_t capacity) {
    capacity_ = std::clamp<std::uint16_t>(capacity, 1, TEventRing::kMaxCapacity);
}

void TMidiInput::SetSysexBufferSize(std::uint16_t size) {
    if (open_) throw EMidiInputError("Change to SysexBufferSize while device was open");
    sysex_buffer_size_ = size;
}

void TMidiInput::SetSysexBufferCount(std::uint16_t count) {
    if (open_) throw EMidiInputError("Change to SysexBuffercount while device was open");
    sysex_buffer_count_ = count;
}

void TMidiInput::SetSysexOnly(bool sysex_only) {
    sysex_only_ = sysex_only;
    if (callback_) callback_->sysex_only.store(sysex_only, std::memory_order_relaxed);
}

void TMidiInput::Open() {
    if (open_) return;
    // Close drops the ring, so each Open builds a new one with the current capacity_; this is why
    // SetCapacity waits for the next Open.
    if (!ring_) ring_ = std::make_unique<TEventRing>(capacity_);
    if (!callback_) callback_ = std::make_unique<TCallbackInfo>();
    if (!lost_controls_) lost_controls_ = std::make_unique<TLostControls>();
    callback_->ring = ring_.get();
    callback_->lost_controls = lost_controls_.get();
    callback_->wake = wake_.get();
    callback_->sysex_only.store(sysex_only_, std::memory_order_relaxed);

    error_ = system_.OpenInput(device_id_, &MidiHandler, callback_.get(), handle_);
    // Buffers are lent only when both count and size are nonzero; with either at 0 the port opens
    // without sysex reception.
    if (error_ == mr::kOk && sysex_buffer_count_ > 0 && sysex_buffer_size_ > 0) {
        for (int i = 0; i < sysex_buffer_count_; ++i)
            buffers_.push_back(std::make_unique<TMyMidiHdr>(sysex_buffer_size_));
        for (auto& buffer : buffers_) {
            error_ = system_.AddInputBuffer(handle_, buffer->header());
            if (error_ != mr::kOk) break;
        }
    }
    // Any failure, from the open or from lending a buffer, undoes everything, so the component
    // stays closed and Error() keeps the failing code.
    if (error_ != mr::kOk) {
        if (handle_ != 0) {
            system_.ResetInput(handle_);
            system_.CloseInput(handle_);
            handle_ = 0;
        }
        buffers_.clear();
        ring_.reset();
        callback_.reset();
        return;
    }
    open_ = true;
}

void TMidiInput::Start() {
    if (!open_) return;
    Check(system_.StartInput(handle_));
}

void TMidiInput::Close() {
    if (!open_) return;
    // Cleared first, so a throw from ResetInput still leaves the component closed; the destructor
    // then closes the kept handle.
    open_ = false;
    Check(system_.ResetInput(handle_));
    // The system holds no buffer any more and its callback is done with the ring.
    buffers_.clear();
    const platform::MidiResult closed = system_.CloseInput(handle_);
    // handle_ stays set when closing fails, so the destructor can try again.
    if (closed == mr::kOk) handle_ = 0;
    // Cleared before the ring is freed, so a late callback finds no ring and returns at once.
    callback_->ring = nullptr;
    ring_.reset();
    recovered_.clear();
    ring_ahead_ = 0;
    lost_controls_->Take([](std::uint32_t) {});  // a port opened later starts afresh
    // Raised only after the cleanup, so a failed close still discards the queue.
    Check(closed);
}

std::function<void()> TMidiInput::Detach() {
    if (!open_) return {};
    open_ = false;
    Check(system_.ResetInput(handle_));
    buffers_.clear();
    callback_->ring = nullptr;
    ring_.reset();
    const platform::MidiHandle handle = handle_;
    handle_ = 0;
    // The handle is copied into the step and handle_ is zeroed, so neither the destructor nor a
    // second call closes it again.
    return [&system = system_, handle] { system.CloseInput(handle); };
}

std::uint16_t TMidiInput::PendingCount() const {
    if (!open_ || !ring_) return 0;
    return static_cast<std::uint16_t>(
        std::min<std::size_t>(ring_->Count() + recovered_.size(), 65535));
}

std::unique_ptr<TMyMidiEvent> TMidiInput::TakeEvent() {
    TRingItem item;
    if (!open_ || !ring_) return nullptr;
    // Recovered values go out once the ring items counted before them are gone. Example: ahead 3
    // with 2 recovered gives 3 ring items, then the 2 recovered ones.
    const bool recovered_now = !recovered_.empty() && ring_ahead_ == 0;
    // An empty ring also ends the wait for older items, so ring_ahead_ is zeroed and the recovered
    // values follow at once.
    if (recovered_now || !ring_->Peek(item)) {
        ring_ahead_ = 0;
        if (recovered_.empty()) return nullptr;
        item.message = recovered_.front();
        recovered_.pop_front();
        ++taken_;
        // A recovered value has no timestamp of its own; Timestamp keeps its default.
        auto event = std::make_unique<TMyMidiEvent>();
        event->Status = static_cast<std::uint8_t>(item.message & 0xFF);
        event->Data1 = static_cast<std::uint8_t>((item.message >> 8) & 0xFF);
        event->Data2 = static_cast<std::uint8_t>((item.message >> 16) & 0xFF);
        return event;
    }
    if (ring_ahead_ > 0) --ring_ahead_;
    ++taken_;
    auto event = std::make_unique<TMyMidiEvent>();
    event->Timestamp = item.timestamp;
    if (item.header == nullptr) {
        event->Status = static_cast<std::uint8_t>(item.message & 0xFF);
        event->Data1 = static_cast<std::uint8_t>((item.message >> 8) & 0xFF);
        event->Data2 = static_cast<std::uint8_t>((item.message >> 16) & 0xFF);
    } else {
        platform::SysexBuffer* header = item.header;
        event->Status = 240;
        // Clamped to the buffer's size so the copy never reads past the data.
        const std::uint32_t length = std::min(header->recorded, header->size);
        event->SysexLength = static_cast<std::uint16_t>(length);
        if (length > 0) event->SysexData.assign(header->data, header->data + length);
        header->recorded = 0;
        // Taken off the ring before the buffer goes back, so that a failure to lend it
        // again does not hand out the same event twice.
        ring_->Remove();
        Check(system_.AddInputBuffer(handle_, header));
        return event;
    }
    ring_->Remove();
    return event;
}

void TMidiInput::OnWake() {
    if (!open_ || !ring_) return;
    // Losses are newer than every queued item: reported after the drain.
    std::uint32_t lost = ring_->TakeLost();
    // Puts into a ring that is not empty wake no one: a handler that stopped early (an
    // error) but took something is called again from the event loop.
    class Again {
      public:
        Again(TMidiInput& input, std::uint32_t& lost)
            : input_(input), lost_(lost), taken_(input.taken_) {}
        ~Again() {
            if (!input_.open_ || !input_.ring_) return;
            bool raise = input_.ring_->GiveBackLost(lost_);
            raise = raise || (input_.PendingCount() > 0 && input_.taken_ != taken_);
            if (raise) input_.wake_->Raise();
        }

      private:
        TMidiInput& input_;
        std::uint32_t& lost_;
        const std::uint32_t taken_;
    } again(*this, lost);
    // The handler runs only when something is queued, so a wake after Close or a full drain calls
    // nothing.
    if (OnMidiInput && PendingCount() > 0) OnMidiInput();
    if (lost == 0 || !open_) return;
    // Noted before their losses were counted: every value lost up to here is in the table.
    // Counted before the take: what is queued after it may be newer than a value taken.
    const std::size_t ahead = ring_->Count();
    const bool none_waiting = recovered_.empty();
    lost_controls_->Take([this](std::uint32_t message) { recovered_.push_back(message); });
    // When values were still waiting, the earlier ring_ahead_ stays in force, so the new ones
    // queue behind them.
    if (none_waiting) ring_ahead_ = ahead;
    while (lost > 0 && open_) {
        // Counted down before each report, so a throwing OnOverflow leaves only the unreported
        // losses for the guard to give back.
        --lost;
        if (OnOverflow) OnOverflow();
    }
    if (OnMidiInput && open_) OnMidiInput();
}

}  // namespace tessaro
