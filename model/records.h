#pragma once
// The show's records and the device definition, with the exact byte layout of the show
// file (.tss) and the device file (.tsd). Integers are little-endian int32; flags are
// one byte. Every size and offset is checked below at compile time.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "model/short_string.h"

namespace tessaro {

inline constexpr int kPageCount = 16;
inline constexpr int kControlCount = 128;  // buttons and faders per page
inline constexpr int kDmxChannels = 512;
inline constexpr int kLabelLimit = 30;

struct TActionRec {
    ShortString<20> kind;     // "intcmd" or "lj"; empty: no action
    ShortString<20> command;  // "pagechange", "page+", "page-" or "execcmd"
    ShortString<20> object;   // "seq", "cue", ... or the target page as text
    ShortString<20> state;    // "on"/"off" for seq, "press"/"release" for hotkey
    ShortString<20> number;   // LJ number as decimal text
    ShortString<30> caption;  // what the editor shows; never read by the interpreter
};

struct TButtonRec {
    ShortString<35> caption;
    std::uint8_t ignorepage;
    std::uint8_t glow;
    TActionRec press_action;
    TActionRec release_action;
    std::uint8_t reserved[66];
};

struct TFaderRec {
    ShortString<35> caption;
    std::uint8_t ignorepage;
    std::uint8_t ignoreflash;
    std::uint8_t reserved[14];
    std::int32_t threshold_up;
    TActionRec action_up;
    std::int32_t threshold_down;
    TActionRec action_down;
    std::int32_t position;
    std::int32_t dmxpatch;
};

struct TPageRec {
    ShortString<35> label;
    TButtonRec buttons[kControlCount];
    TFaderRec faders[kControlCount];
};

struct TControlDef {
    std::int32_t status;
    std::int32_t data1;
    std::uint8_t reserved[32];
};

// One half of the device definition as stored in the device file: the count (one more
// than the number of defined controls) and 128 slots.
struct TDeviceBlock {
    std::int32_t count;
    TControlDef slot[kControlCount];  // not "slots": Qt defines that word away
};

struct TDeviceDef {
    TDeviceBlock buttons;
    TDeviceBlock faders;

    int buttonCount() const { return buttons.count; }
    int faderCount() const { return faders.count; }
    // Defined controls are 1..count-1; a count of 0 or 1 defines nothing.
    int definedButtons() const {
        return buttons.count > 1 ? std::min(buttons.count - 1, kControlCount) : 0;
    }
    int definedFaders() const {
        return faders.count > 1 ? std::min(faders.count - 1, kControlCount) : 0;
    }
    const TControlDef& button(int b) const { return buttons.slot[b - 1]; }
    const TControlDef& fader(int f) const { return faders.slot[f - 1]; }
    TControlDef& button(int b) { return buttons.slot[b - 1]; }
    TControlDef& fader(int f) { return faders.slot[f - 1]; }
};

// --- layout checks -------------------------------------------------------------------
template <typename T>
inline constexpr bool kIsFileRecord =
    std::is_standard_layout_v<T>&& std::is_trivially_copyable_v<T>;
static_assert(kIsFileRecord<TActionRec> && kIsFileRecord<TButtonRec> && kIsFileRecord<TFaderRec> &&
              kIsFileRecord<TPageRec> && kIsFileRecord<TControlDef> && kIsFileRecord<TDeviceBlock>);

static_assert(sizeof(ShortString<20>) == 21 && sizeof(ShortString<30>) == 31 &&
              sizeof(ShortString<35>) == 36);

static_assert(sizeof(TActionRec) == 136);
static_assert(offsetof(TActionRec, kind) == 0);
static_assert(offsetof(TActionRec, command) == 21);
static_assert(offsetof(TActionRec, object) == 42);
static_assert(offsetof(TActionRec, state) == 63);
static_assert(offsetof(TActionRec, number) == 84);
static_assert(offsetof(TActionRec, caption) == 105);

static_assert(sizeof(TButtonRec) == 376);
static_assert(offsetof(TButtonRec, caption) == 0);
static_assert(offsetof(TButtonRec, ignorepage) == 36);
static_assert(offsetof(TButtonRec, glow) == 37);
static_assert(offsetof(TButtonRec, press_action) == 38);
static_assert(offsetof(TButtonRec, release_action) == 174);
static_assert(offsetof(TButtonRec, reserved) == 310);

static_assert(sizeof(TFaderRec) == 340);
static_assert(offsetof(TFaderRec, caption) == 0);
static_assert(offsetof(TFaderRec, ignorepage) == 36);
static_assert(offsetof(TFaderRec, ignoreflash) == 37);
static_assert(offsetof(TFaderRec, reserved) == 38);
static_assert(offsetof(TFaderRec, threshold_up) == 52);
static_assert(offsetof(TFaderRec, action_up) == 56);
static_assert(offsetof(TFaderRec, threshold_down) == 192);
static_assert(offsetof(TFaderRec, action_down) == 196);
static_assert(offsetof(TFaderRec, position) == 332);
static_assert(offsetof(TFaderRec, dmxpatch) == 336);

static_assert(sizeof(TPageRec) == 91684);
static_assert(offsetof(TPageRec, label) == 0);
static_assert(offsetof(TPageRec, buttons) == 36);
static_assert(offsetof(TPageRec, faders) == 48164);

static_assert(sizeof(TControlDef) == 40);
static_assert(offsetof(TControlDef, status) == 0);
static_assert(offsetof(TControlDef, data1) == 4);
static_assert(offsetof(TControlDef, reserved) == 8);

static_assert(sizeof(TDeviceBlock) == 5124);
static_assert(offsetof(TDeviceBlock, slot) == 4);
static_assert(sizeof(TDeviceDef) == 2 * 5124);

}  // namespace tessaro
