/*
 * Receives LJ's five lists and turns them into window rows in two steps. OnCopyData maps the data
 * ID to a list, copies the bytes into that list's block and posts a message to its own window.
 * OnPosted then parses the block into entries from fixed-size little-endian records and formats
 * them into rows, replacing both. ReleaseAll drops every list at once, and each rebuild or release
 * notifies CommandLists.
 */
#include "dispatch/lj_lists.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tessaro {
namespace {

// Little-endian: bytes 07 00 00 00 read as 7. The span needs at least four bytes.
std::uint32_t ReadU32(std::span<const std::uint8_t> b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// A length-prefixed text at the start of `field`: one length byte, then up to
// field.size() - 1 characters.
std::string ReadShortString(std::span<const std::uint8_t> field) {
    // The length byte is capped at the field's room: a 39-byte list record's name field starts at
    // byte 8, so its 31 bytes hold at most 30 characters, and a length byte of 40 yields 30.
    const std::size_t n = std::min<std::size_t>(field[0], field.size() - 1);
    return std::string(reinterpret_cast<const char*>(field.data() + 1), n);
}

std::optional<LjList> ListOfDataId(std::uint32_t dwData) {
    switch (dwData) {
        case ljlist::kHotkeysDataId:
            return LjList::Hotkeys;
        case ljlist::kSequencesDataId:
            return LjList::Sequences;
        case ljlist::kCuesDataId:
            return LjList::Cues;
        case ljlist::kCuelistsDataId:
            return LjList::Cuelists;
        case ljlist::kBGCuesDataId:
            return LjList::BGCues;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<LjListEntry> ReadListEntries(std::span<const std::uint8_t> block) {
    std::vector<LjListEntry> entries;
    // Written as size minus offset, which never wraps because the offset only advances past whole
    // records: a 100-byte block gives records at 0 and 39 and ignores the last 22 bytes.
    for (std::size_t at = 0; block.size() - at >= ljlist::kListEntrySize;
         at += ljlist::kListEntrySize) {
        const auto record = block.subspan(at, ljlist::kListEntrySize);
        // Bytes 4..7 of a list record are skipped and the name starts at byte 8, whereas a
        // hotkey's name follows its code at byte 4.
        entries.push_back(
            {static_cast<std::int32_t>(ReadU32(record)), ReadShortString(record.subspan(8))});
    }
    return entries;
}

std::vector<LjListEntry> ReadHotkeyEntries(std::span<const std::uint8_t> block) {
    std::vector<LjListEntry> entries;
    for (std::size_t at = 0; block.size() - at >= ljlist::kHotkeyEntrySize;
         at += ljlist::kHotkeyEntrySize) {
        const auto record = block.subspan(at, ljlist::kHotkeyEntrySize);
        entries.push_back(
            {static_cast<std::int32_t>(ReadU32(record)), ReadShortString(record.subspan(4))});
    }
    return entries;
}

std::string ListNumberText(std::int32_t number) {
    std::string text = std::to_string(number);
    // "7" becomes "0007", "-5" becomes "00-5", and "12345" stays as it is.
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

std::string HotkeyCodeText(std::uint32_t code) {
    if (code < 65536) return std::to_string(code);
    char text[16];
    // Eight upper-case hex digits: 0x1002A gives "($0001002A)", eleven characters, which fit the
    // 16-byte buffer.
    std::snprintf(text, sizeof text, "($%08X)", code);
    return text;
}

std::vector<LjListRow> BuildRows(LjList list, const std::vector<LjListEntry>& entries) {
    std::vector<LjListRow> rows;
    rows.reserve(entries.size());
    for (const LjListEntry& e : entries) {
        if (list == LjList::Hotkeys) {
            // The bracketed form is no integer for the interpreter; a drag carries the
            // code in decimal, which reaches LJ with the same 32 bits.
            rows.push_back({HotkeyCodeText(static_cast<std::uint32_t>(e.number)), e.name,
                            std::to_string(e.number)});
        } else {
            std::string number = ListNumberText(e.number);
            rows.push_back({number, e.name, number});
        }
    }
    if (list != LjList::Hotkeys) {
        // Compares text, not value: "00-5" sorts before "0007" because '-' is below '0', and
        // "12345" sorts before "2000". The sort is stable, so equal texts keep LJ's order.
        std::stable_sort(rows.begin(), rows.end(), [](const LjListRow& a, const LjListRow& b) {
            return a.number < b.number;
        });
    }
    return rows;
}

LjCommandLists::LjCommandLists(ChangeNotices& notices, platform::WindowMessages& windows)
    : notices_(notices), windows_(windows) {
    // The destructor destroys the window only when this handle is nonzero.
    window_ = windows_.CreateLocalWindow(ljlist::kWindowClass, this);
}

LjCommandLists::~LjCommandLists() {
    if (window_ != 0) windows_.DestroyLocalWindow(window_);
}

std::int32_t LjCommandLists::OnCopyData(WindowHandle /*sender*/, const platform::CopyData& data) {
    const auto list = ListOfDataId(data.dwData);
    // An unknown data ID is answered with 0 and nothing is stored.
    if (!list) return 0;
    // Only copy here: LJ is still inside its send. The rows follow from the posted message.
    lists_[Index(*list)].block.assign(data.bytes.begin(), data.bytes.end());
    if (*list == LjList::Hotkeys) {
        windows_.PostMessage(window_, ljlist::kHotkeysReady, 0, 0);
    } else {
        // The numbered lists pass their index 0..3 in wParam; hotkeys, index 4, have their own
        // message.
        windows_.PostMessage(window_, ljlist::kListReady, static_cast<std::int32_t>(*list), 0);
    }
    return 0;
}

void LjCommandLists::OnPosted(std::uint32_t msg, std::int32_t wParam, std::int32_t /*lParam*/) {
    if (msg == ljlist::kHotkeysReady) {
        Rebuild(LjList::Hotkeys);
    } else if (msg == ljlist::kListReady && wParam >= 0 && wParam <= 3) {
        Rebuild(static_cast<LjList>(wParam));
    }
}

void LjCommandLists::Rebuild(LjList list) {
    ListState& state = lists_[Index(list)];
    // The block stays; entries and rows are replaced whole on every rebuild.
    state.entries =
        list == LjList::Hotkeys ? ReadHotkeyEntries(state.block) : ReadListEntries(state.block);
    state.rows = BuildRows(list, state.entries);
    notices_.notify(Changed::CommandLists);
}

void LjCommandLists::ReleaseAll() {
    for (ListState& state : lists_) state = ListState{};
    notices_.notify(Changed::CommandLists);
}

}  // namespace tessaro
