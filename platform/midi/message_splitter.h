#pragma once
// Splits the bytes a MIDI input delivers into whole messages, as MIDI defines them: a
// short message by its status byte (running status included), a real-time byte (F8..FF)
// alone wherever it comes, and a system-exclusive message from F0 to F7, which any other
// status byte also ends, cut short: that status byte then starts the next message, so an
// unterminated system-exclusive message swallows nothing after it. State carries over
// from one delivery to the next; nothing is allocated.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaro::platform {

class MessageSplitter {
  public:
    // A system-exclusive message longer than this goes out in pieces.
    static constexpr std::size_t kSysexPiece = 4096;

    // Called once per message (or system-exclusive piece) with its bytes; `continues` is
    // true for a system-exclusive piece that more bytes of the same message follow. A
    // system-exclusive message cut short by a status byte ends without F7.
    template <class Emit>
    void Feed(const std::uint8_t* bytes, std::size_t size, Emit&& emit);

  private:
    static std::size_t ShortLength(std::uint8_t status);

    bool in_sysex_ = false;
    std::size_t sysex_size_ = 0;
    std::array<std::uint8_t, kSysexPiece> sysex_{};
    std::array<std::uint8_t, 3> short_{};
    std::size_t short_have_ = 0, short_need_ = 0;
    std::uint8_t running_ = 0;  // the last channel status, for running status
};

inline std::size_t MessageSplitter::ShortLength(std::uint8_t status) {
    if (status >= 0xF4) return 1;  // F4..F6 and real time
    if (status == 0xF1 || status == 0xF3) return 2;
    if (status == 0xF2) return 3;
    if (status >= 0xC0 && status <= 0xDF) return 2;
    return 3;
}

template <class Emit>
void MessageSplitter::Feed(const std::uint8_t* bytes, std::size_t size, Emit&& emit) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = bytes[i];
        if (c >= 0xF8) {  // real time: alone, and it interrupts nothing
            emit(&bytes[i], 1, false);
            continue;
        }
        if (in_sysex_) {
            if (c < 0x80 || c == 0xF7) {
                if (sysex_size_ == sysex_.size()) {
                    emit(sysex_.data(), sysex_size_, true);
                    sysex_size_ = 0;
                }
                sysex_[sysex_size_++] = c;
                if (c == 0xF7) {
                    emit(sysex_.data(), sysex_size_, false);
                    in_sysex_ = false;
                }
                continue;
            }
            // Any other status byte ends the message here and is handled below.
            emit(sysex_.data(), sysex_size_, false);
            in_sysex_ = false;
        }
        if (c == 0xF0) {
            in_sysex_ = true;
            sysex_[0] = c;
            sysex_size_ = 1;
            short_have_ = 0;
            running_ = 0;
            continue;
        }
        if (c == 0xF7) continue;  // an end without a start
        if (c >= 0x80) {
            short_[0] = c;
            short_have_ = 1;
            short_need_ = ShortLength(c);
            running_ = c < 0xF0 ? c : 0;
        } else {
            if (short_have_ == 0) {
                if (running_ == 0) continue;  // a data byte without a status
                short_[0] = running_;
                short_have_ = 1;
                short_need_ = ShortLength(running_);
            }
            short_[short_have_++] = c;
        }
        if (short_have_ == short_need_) {
            emit(short_.data(), short_have_, false);
            short_have_ = 0;
        }
    }
}

}  // namespace tessaro::platform
