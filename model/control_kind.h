#pragma once
// A defined control's kind: the one place that knows how a control's messages are matched,
// read and sent back. Translation, feedback, the reset at closing and the device editor
// all ask here. A control of the standard kind behaves exactly as every control did before
// kinds existed: exact status and data-1, press at 127, light 127/0, position as data-2.
//
// The kind, the light values and a name live in the slot's reserved bytes after the length
// byte (layout in docs/device-file.md); zero bytes read as the standard kind with 127/0.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.h"

namespace tessaro {

enum class ControlKind : std::uint8_t {
    Standard = 0,        // exact status and data-1; a button presses at 127
    NoteButton = 1,      // note-on >0 presses; note-off or note-on 0 releases
    VelocityButton = 2,  // any data-2 > 0 presses (a note-off always releases)
    PitchBendFader = 3,  // status alone, 14-bit value from data-1 (low) and data-2 (high)
    FineFader = 4,       // 14-bit control change: MSB on data-1 n, LSB on n + 32
};
inline constexpr int kControlKindCount = 5;

bool IsButtonKind(ControlKind kind);
bool IsFaderKind(ControlKind kind);
// The editor's names: "Standard", "Note button", "Velocity button", "Pitch-bend fader",
// "14-bit fader".
std::string_view KindName(ControlKind kind);
// The name as the editor shows it (case and surrounding blanks ignored); an empty text is
// the standard kind. Nothing for an unknown name.
std::optional<ControlKind> ParseKind(std::string_view text);

// What a slot holds beside its two bytes.
struct ControlForm {
    ControlKind kind = ControlKind::Standard;
    std::uint8_t lit = 127;  // a button's light when its record glows
    std::uint8_t unlit = 0;  // ... and when it does not; also the reset at closing
    std::string name;        // shown in the editor; at most kControlNameLimit bytes
    bool operator==(const ControlForm&) const = default;
};
inline constexpr std::size_t kControlNameLimit = 25;

// Reserved-byte layout (offsets inside TControlDef::reserved). Byte 0 is the length byte of
// the old text field, which applying a definition sets to 0.
inline constexpr std::size_t kFormTagByte = 1;    // kFormTag when bytes 2.. are in use
inline constexpr std::size_t kFormKindByte = 2;   // ControlKind
inline constexpr std::size_t kFormFlagsByte = 3;  // bit 0: lit/unlit below are set
inline constexpr std::size_t kFormLitByte = 4;
inline constexpr std::size_t kFormUnlitByte = 5;
inline constexpr std::size_t kFormNameByte = 6;  // length byte, then up to 25 bytes
inline constexpr std::uint8_t kFormTag = 0x4B;   // 'K'
inline constexpr std::uint8_t kFormLightsSet = 0x01;
static_assert(kFormNameByte + 1 + kControlNameLimit == sizeof(TControlDef::reserved));

// A slot without the tag (every slot of an older file) reads as the default form; so does
// a tagged slot whose kind byte is unknown.
// Without `with_name` the name stays empty: feedback needs no copy of it.
ControlForm ReadControlForm(const TControlDef& def, bool with_name = true);
// The kind alone, as ReadControlForm reads it (no copy of the name).
ControlKind KindOf(const TControlDef& def);
// Writes the form after the length byte. A default form leaves a slot that already reads
// as default untouched, so an older file is saved again byte for byte.
void WriteControlForm(TControlDef& def, const ControlForm& form);

// Which part of a control a received message is.
enum class ControlPart : std::uint8_t { None, Whole, Msb, Lsb };
ControlPart MatchControl(const TControlDef& def, ControlKind kind, std::uint8_t status,
                         std::uint8_t data1);
// For a matched button: true for a press, false for a release.
bool IsPress(ControlKind kind, std::uint8_t status, std::uint8_t data2);

// A 14-bit fader's running state: the last MSB (a pair's LSB refines it) and the last
// whole value, which feedback sends back while the stored position still agrees with it.
struct FineFaderState {
    std::uint8_t msb = 0;
    std::uint16_t value = 0;
};

// What a fader message means: `position` on the 0..127 scale of thresholds and the stored
// position; `level` the DMX level it gives (2 x position for the standard kind, which the
// level store turns from 254 into 255; 0..255 as it is for the 14-bit kinds).
struct FaderReading {
    std::int32_t position = 0;
    std::int32_t level = 0;
};
// Reads a matched fader message and updates the fader's fine state. An MSB takes effect at
// once with LSB 0 (as the MIDI rule for controller pairs says); the LSB that follows
// refines it.
FaderReading ReadFader(ControlKind kind, ControlPart part, std::uint8_t data1, std::uint8_t data2,
                       FineFaderState& fine);
// The DMX level of a 14-bit value, 0..16383 onto 0..255, rounded.
std::int32_t FineLevel(std::uint16_t value);
// The 14-bit value a stored position stands for: the last received value while its top
// seven bits still are the position, else the position spread over the whole range.
std::uint16_t FineValue(std::int32_t position, const FineFaderState& fine);

struct ControlMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    bool operator==(const ControlMessage&) const = default;
};
struct ControlMessages {
    std::array<ControlMessage, 2> message{};
    int count = 0;
};
// A button's light in the control's own form (a note button lights with a note-on).
ControlMessage LightMessage(const TControlDef& def, const ControlForm& form, bool glow);
// A fader's position in the control's own form: the standard kind sends the low byte of
// the stored position, a pitch-bend fader one 14-bit message, a 14-bit fader MSB then LSB.
ControlMessages PositionMessages(const TControlDef& def, ControlKind kind, std::int32_t position,
                                 const FineFaderState& fine);
// The message that resets a control at closing: a button's unlit value, a fader at 0.
ControlMessages ButtonResetMessages(const TControlDef& def, const ControlForm& form);
ControlMessages FaderResetMessages(const TControlDef& def, ControlKind kind);

}  // namespace tessaro
