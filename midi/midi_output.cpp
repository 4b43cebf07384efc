/*
 * Wraps one system MIDI output port. Short messages go straight to the system. Each sysex block is
 * copied into a TMyMidiHdr, kept in sending_ and lent to the system. When the callback reports a
 * block as sent, it posts kMsgMidiOutput with the header to the target made here; OnPosted then
 * frees that block and calls Onmidioutput. Open and Close use the same callback record as the
 * input side, with only its window field set.
 */
#include "midi/midi_output.h"

#include <algorithm>
#include <cstring>

namespace tessaro {

namespace mr = platform::midi_result;

TMidiOutput::TMidiOutput(platform::MidiSystem& system, platform::UiThread& ui) : system_(system) {
    device_count_ = static_cast<std::uint16_t>(std::min(system_.OutputCount(), 65535u));
    // The target calls back into this object; it is released in the destructor body, before the
    // other members.
    window_ =
        ui.CreateTarget([this](std::uint32_t msg, std::uintptr_t param) { OnPosted(msg, param); });
}

TMidiOutput::~TMidiOutput() {
    if (open_) {
        try {
            Close();
        } catch (const TessaroError&) {
            // Nothing more to do for a port that would not close.
        }
    }
    window_.reset();
}

void TMidiOutput::Check(platform::MidiResult result) {
    error_ = result;
    if (result != mr::kOk) throw EmidioutputError(ErrorText(result));
}

std::string TMidiOutput::ErrorText(std::uint16_t code) const {
    std::string text;
    if (!system_.OutputErrorText(code, text)) return kErrorOutOfRange;
    return text;
}

void TMidiOutput::SetDeviceID(int id) {
    if (open_) throw EmidioutputError("Change to DeviceID while device was open");
    // Only ids at or above the count are refused; a negative id passes to OutputName unchanged.
    if (id >= 0 && static_cast<unsigned>(id) >= system_.OutputCount())
        throw EmidioutputError("Invalid device ID");
    device_id_ = id;
    std::string name;
    Check(system_.OutputName(id, name));
    product_name_ = name;
}

void TMidiOutput::SetProductName(const std::string& name) {
    if (open_) throw EmidioutputError("Change to ProductName while device was open");
    const int count = static_cast<int>(system_.OutputCount());
    // The search begins at -1, so that id is matched by name along with ports 0 to count-1.
    for (int n = -1; n < count; ++n) {
        std::string port_name;
        Check(system_.OutputName(n, port_name));
        if (port_name == name) {
            SetDeviceID(n);
            return;
        }
    }
    throw EmidioutputError("MIDI output Device " + name + " not installed");
}

bool TMidiOutput::Open() {
    if (open_) return true;
    if (!callback_) callback_ = std::make_unique<TCallbackInfo>();
    callback_->window = window_.get();
    error_ = system_.OpenOutput(device_id_, &MidiHandler, callback_.get(), handle_);
    // On failure the component stays closed; the caller sees false and Error() holds the code.
    if (error_ != mr::kOk) {
        handle_ = 0;
        callback_.reset();
        return false;
    }
    open_ = true;
    return true;
}

bool TMidiOutput::Close() {
    if (!open_) {
        handle_ = 0;
        return false;
    }
    const platform::MidiHandle handle = handle_;
    open_ = false;
    // Cleared before the system call, so a failed close still leaves the component closed and the
    // destructor does not try again.
    handle_ = 0;
    Check(system_.CloseOutput(handle));
    return true;
}

void TMidiOutput::SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // Packed low byte first: status 0x90, data1 60, data2 100 gives 0x643C90.
    const std::uint32_t message = status | (data1 << 8) | (static_cast<std::uint32_t>(data2) << 16);
    Check(system_.SendShort(handle_, message));
}

void TMidiOutput::SendLong(const std::uint8_t* data, std::uint16_t length) {
    // Lent to the system until it reports the block as sent; kept here so that a block
    // whose report never comes is still released with the component.
    auto block = std::make_unique<TMyMidiHdr>(length);
    if (length > 0) std::memcpy(block->header()->data, data, length);
    block->header()->recorded = length;
    platform::SysexBuffer* header = block->header();
    // Stored before the send, so the block has an owner whether or not the system takes it.
    sending_.push_back(std::move(block));
    const platform::MidiResult result = system_.SendLong(handle_, header);
    // The system did not take the block, so it is freed before the error is raised.
    if (result != mr::kOk) Release(header);
    Check(result);
}

void TMidiOutput::SendEvent(const TMyMidiEvent& event) {
    if (!open_) throw EmidioutputError("MIDI Output device not open");
    // Any sysex data makes the event a long message, whatever Status says; its length is the
    // smaller of SysexLength and the data size.
    if (!event.SysexData.empty()) {
        const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(
            std::min<std::size_t>(event.SysexLength, event.SysexData.size()), 65535));
        SendLong(event.SysexData.data(), length);
    } else {
        SendShort(event.Status, event.Data1, event.Data2);
    }
}

void TMidiOutput::Release(platform::SysexBuffer* header) {
    TMyMidiHdr* block = header != nullptr ? TMyMidiHdr::FromHeader(header) : nullptr;
    // A null header gives a null block, which matches no stored block, so nothing is freed.
    std::erase_if(sending_, [block](const auto& b) { return b.get() == block; });
}

void TMidiOutput::OnPosted(std::uint32_t msg, std::uintptr_t param) {
    if (msg != kMsgMidiOutput) return;
    Release(reinterpret_cast<platform::SysexBuffer*>(param));
    if (Onmidioutput) Onmidioutput();
}

}  // namespace tessaro
