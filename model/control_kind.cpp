/*
 * Implements the per-kind rules: the editor's names, the form packed into a slot's reserved bytes,
 * message matching, press tests, fader reading and the messages sent back. ReadControlForm and
 * KindOf share one tag-and-kind test, so an untagged slot or one with an unknown kind is standard
 * with 127/0. FineFaderState carries the last MSB and the last whole value from ReadFader to
 * PositionMessages.
 */
#include "model/control_kind.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tessaro {
namespace {

constexpr std::array<std::string_view, kControlKindCount> kKindNames{
    "Standard", "Note button", "Velocity button", "Pitch-bend fader", "14-bit fader"};

bool IsNoteStatus(std::int32_t status) {
    // The range check comes first so that a def.status outside one byte, such as 400, is never
    // masked into a note type.
    return status >= 0 && status <= 255 && ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90);
}

bool SameText(std::string_view a, std::string_view b) {
    // Lengths are compared first, then each character without regard to case; the unsigned char
    // cast keeps tolower defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::uint8_t Low(std::int32_t value) {
    // Keeps only the low byte of a stored int32, so 300 becomes 44.
    return static_cast<std::uint8_t>(value);
}

}  // namespace

bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::Standard || kind == ControlKind::NoteButton ||
           kind == ControlKind::VelocityButton;
}

bool IsFaderKind(ControlKind kind) {
    return kind == ControlKind::Standard || kind == ControlKind::PitchBendFader ||
           kind == ControlKind::FineFader;
}

std::string_view KindName(ControlKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < kKindNames.size() ? kKindNames[index] : kKindNames[0];
}

std::optional<ControlKind> ParseKind(std::string_view text) {
    text = Trimmed(text);
    if (text.empty()) return ControlKind::Standard;
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (SameText(text, kKindNames[i])) return static_cast<ControlKind>(i);
    }
    return std::nullopt;
}

ControlKind KindOf(const TControlDef& def) {
    const auto& bytes = def.reserved;
    if (bytes[kFormTagByte] != kFormTag || bytes[kFormKindByte] >= kControlKindCount)
        return ControlKind::Standard;
    return static_cast<ControlKind>(bytes[kFormKindByte]);
}

ControlForm ReadControlForm(const TControlDef& def, bool with_name) {
    ControlForm form;
    const auto& bytes = def.reserved;
    if (bytes[kFormTagByte] != kFormTag || bytes[kFormKindByte] >= kControlKindCount) return form;
    form.kind = KindOf(def);
    // Without the flag the default 127/0 stands, even if bytes 4 and 5 hold something.
    if (bytes[kFormFlagsByte] & kFormLightsSet) {
        form.lit = bytes[kFormLitByte];
        form.unlit = bytes[kFormUnlitByte];
    }
    if (!with_name) return form;
    // The length is capped at 25, so a corrupt length byte never reads past the 32-byte slot.
    const std::size_t length = std::min<std::size_t>(bytes[kFormNameByte], kControlNameLimit);
    form.name.assign(reinterpret_cast<const char*>(&bytes[kFormNameByte + 1]), length);
    return form;
}

void WriteControlForm(TControlDef& def, const ControlForm& form) {
    auto& bytes = def.reserved;
    if (form == ControlForm{}) {
        // An older file's slot keeps its bytes; a slot that held a form is cleared.
        if (ReadControlForm(def) == ControlForm{}) return;
        // A tagged slot that carries a name or lights reads as non-default, so it is cleared from
        // the tag byte on; byte 0 is never touched.
        std::fill(std::begin(bytes) + kFormTagByte, std::end(bytes), std::uint8_t{0});
        return;
    }
    std::fill(std::begin(bytes) + kFormTagByte, std::end(bytes), std::uint8_t{0});
    bytes[kFormTagByte] = kFormTag;
    bytes[kFormKindByte] = static_cast<std::uint8_t>(form.kind);
    // Lights are flagged only when they differ from 127/0, so a form with default lights reads
    // back the same without the flag.
    if (form.lit != 127 || form.unlit != 0) {
        bytes[kFormFlagsByte] = kFormLightsSet;
        bytes[kFormLitByte] = form.lit;
        bytes[kFormUnlitByte] = form.unlit;
    }
    std::size_t length = std::min(form.name.size(), kControlNameLimit);
    // A cut never splits a UTF-8 character.
    while (length > 0 && length < form.name.size() &&
           (static_cast<unsigned char>(form.name[length]) & 0xC0) == 0x80) {
        // Steps back over continuation bytes at the cut, so a two-byte character starting at byte
        // 24 makes the length 24.
        --length;
    }
    bytes[kFormNameByte] = static_cast<std::uint8_t>(length);
    std::memcpy(&bytes[kFormNameByte + 1], form.name.data(), length);
}

ControlPart MatchControl(const TControlDef& def, ControlKind kind, std::uint8_t status,
                         std::uint8_t data1) {
    switch (kind) {
        case ControlKind::NoteButton:
        case ControlKind::VelocityButton:
            // A note given as note-on or note-off matches both on its channel.
            if (IsNoteStatus(def.status) && IsNoteStatus(status)) {
                const bool same_channel = (def.status & 0x0F) == (status & 0x0F);
                // For example, definition 0x90/60 matches received 0x80/60 and 0x90/60, but never
                // 0x91/60, whose low nibble differs.
                return same_channel && def.data1 == data1 ? ControlPart::Whole : ControlPart::None;
            }
            break;
        case ControlKind::PitchBendFader:
            return def.status == status ? ControlPart::Whole : ControlPart::None;
        case ControlKind::FineFader:
            if (def.status != status) return ControlPart::None;
            if (def.data1 == data1) return ControlPart::Msb;
            // Only controllers 0..31 have an LSB partner at n + 32, so controller 7 pairs with 39.
            if (def.data1 >= 0 && def.data1 < 32 && def.data1 + 32 == data1)
                return ControlPart::Lsb;
            return ControlPart::None;
        case ControlKind::Standard:
            break;
    }
    return def.status == status && def.data1 == data1 ? ControlPart::Whole : ControlPart::None;
}

bool IsPress(ControlKind kind, std::uint8_t status, std::uint8_t data2) {
    switch (kind) {
        case ControlKind::NoteButton:
        case ControlKind::VelocityButton:
            if ((status & 0xF0) == 0x80) return false;  // note-off, whatever its velocity
            // A note-on at velocity 0 is a release; any other velocity presses.
            return data2 > 0;
        default:
            // Any other value, 1..126 included, counts as a release.
            return data2 == 127;
    }
}

std::int32_t FineLevel(std::uint16_t value) {
    // Clamps, scales, then adds 8191 to round: 8192 gives (8192*255 + 8191) / 16383 = 128.
    return (static_cast<std::int32_t>(std::min<std::uint16_t>(value, 16383)) * 255 + 8191) / 16383;
}

FaderReading ReadFader(ControlKind kind, ControlPart part, std::uint8_t data1, std::uint8_t data2,
                       FineFaderState& fine) {
    std::uint16_t value = 0;
    switch (kind) {
        case ControlKind::PitchBendFader:
            // Data-1 holds the low seven bits and data-2 the high seven, so data 0 and 64 give
            // 8192.
            value = static_cast<std::uint16_t>((data1 & 0x7F) | (data2 & 0x7F) << 7);
            fine.msb = data2 & 0x7F;
            break;
        case ControlKind::FineFader:
            if (part == ControlPart::Lsb) {
                // The LSB refines the MSB remembered from the pair's first message, so MSB 64 and
                // then LSB 10 give 8202.
                value = static_cast<std::uint16_t>(fine.msb << 7 | (data2 & 0x7F));
            } else {
                fine.msb = data2 & 0x7F;
                value = static_cast<std::uint16_t>(fine.msb << 7);
            }
            break;
        default:
            // For the standard kind the position is data-2 itself and the level is twice that, so
            // 127 gives 254.
            return {data2, 2 * static_cast<std::int32_t>(data2)};
    }
    fine.value = value;
    // The position is the top seven bits, so 8202 gives position 64 and level 128.
    return {value >> 7, FineLevel(value)};
}

std::uint16_t FineValue(std::int32_t position, const FineFaderState& fine) {
    const std::int32_t coarse = std::clamp(position, 0, 127);
    // For example, a last value of 8202 with stored position 64 resends 8202; a position moved to
    // 65 sends 65*129 = 8385.
    if (fine.value >> 7 == coarse) return fine.value;
    return static_cast<std::uint16_t>(coarse * 129);  // 0 -> 0, 127 -> 16383
}

ControlMessage LightMessage(const TControlDef& def, const ControlForm& form, bool glow) {
    std::uint8_t status = Low(def.status);
    // A note button given by its note-off still lights with a note-on.
    if (form.kind == ControlKind::NoteButton && IsNoteStatus(def.status)) status |= 0x10;
    return {status, Low(def.data1), glow ? form.lit : form.unlit};
}

ControlMessages PositionMessages(const TControlDef& def, ControlKind kind, std::int32_t position,
                                 const FineFaderState& fine) {
    ControlMessages out;
    const std::uint8_t status = Low(def.status);
    const std::uint8_t data1 = Low(def.data1);
    if (kind == ControlKind::PitchBendFader) {
        const std::uint16_t value = FineValue(position, fine);
        out.message[0] = {status, static_cast<std::uint8_t>(value & 0x7F),
                          static_cast<std::uint8_t>(value >> 7)};
        out.count = 1;
    } else if (kind == ControlKind::FineFader) {
        const std::uint16_t value = FineValue(position, fine);
        out.message[0] = {status, data1, static_cast<std::uint8_t>(value >> 7)};
        out.message[1] = {status, static_cast<std::uint8_t>(data1 + 32),
                          static_cast<std::uint8_t>(value & 0x7F)};
        out.count = 2;
    } else {
        out.message[0] = {status, data1, Low(position)};
        out.count = 1;
    }
    return out;
}

ControlMessages ButtonResetMessages(const TControlDef& def, const ControlForm& form) {
    ControlMessages out;
    out.message[0] = LightMessage(def, form, false);
    out.count = 1;
    return out;
}

ControlMessages FaderResetMessages(const TControlDef& def, ControlKind kind) {
    // A fresh state has value 0, so FineValue gives 0 for position 0 and both 14-bit kinds send
    // all-zero values.
    return PositionMessages(def, kind, 0, FineFaderState{});
}

}  // namespace tessaro
