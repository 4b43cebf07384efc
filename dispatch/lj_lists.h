#pragma once
// The receiving side of the LJ link: LJ's lists of sequences, cues, cuelists, background
// cues and hotkeys, as LJ sends them to the command list window, and the rows that
// window shows. A block is only copied while LJ's send is handled; its rows are rebuilt
// when the window's own posted message arrives, after LJ's send has returned.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/services.h"
#include "platform/window_messages.h"

namespace tessaro {

namespace ljlist {
inline constexpr std::uint32_t kHotkeysDataId = 257;
inline constexpr std::uint32_t kSequencesDataId = 259;
inline constexpr std::uint32_t kCuesDataId = 260;
inline constexpr std::uint32_t kCuelistsDataId = 261;
inline constexpr std::uint32_t kBGCuesDataId = 262;
inline constexpr std::uint32_t kListReady = 0x400;     // WM_LJ_LIST_READY, wParam 0..3
inline constexpr std::uint32_t kHotkeysReady = 0x46E;  // WM_LJ_HOTKEYS_READY
inline constexpr std::size_t kListEntrySize = 39;      // TLJListEntry
inline constexpr std::size_t kHotkeyEntrySize = 40;    // TLJHotkeyEntry
inline constexpr char kWindowClass[] = "Tfrm_ljcmd";
}  // namespace ljlist

// Index order of the lists; the first four match wParam of kListReady.
enum class LjList { Sequences = 0, Cues = 1, Cuelists = 2, BGCues = 3, Hotkeys = 4 };
inline constexpr std::size_t kLjListCount = 5;

// One TLJListEntry or TLJHotkeyEntry as read from a block. Names keep LJ's 8-bit bytes.
struct LjListEntry {
    std::int32_t number = 0;  // the hotkey's function code, bit for bit, for hotkeys
    std::string name;
};

// One row of a list window, ready to show.
struct LjListRow {
    std::string number;       // first column: 0007, 12345, 00-5, 300, ($0001002A)
    std::string name;         // second column
    std::string drag_number;  // what a drag puts into the action's `number`
};

// One entry per whole record from the block's start; a shorter remainder is ignored.
// A length byte larger than the name's capacity is cut to it.
std::vector<LjListEntry> ReadListEntries(std::span<const std::uint8_t> block);
std::vector<LjListEntry> ReadHotkeyEntries(std::span<const std::uint8_t> block);

// The number in decimal, "0" put in front up to four characters: 0007, 00-5, 12345.
std::string ListNumberText(std::int32_t number);
// Codes of 65536 and more (read as unsigned) as ($XXXXXXXX), smaller ones in decimal.
std::string HotkeyCodeText(std::uint32_t code);

// Rows of a list in the order the window shows them: sorted by the number text for the
// four numbered lists, LJ's order for hotkeys.
std::vector<LjListRow> BuildRows(LjList list, const std::vector<LjListEntry>& entries);

class LjCommandLists : public platform::WindowReceiver {
  public:
    // Creates the command list window ("Tfrm_ljcmd") that LJ sends its lists to.
    LjCommandLists(ChangeNotices& notices, platform::WindowMessages& windows);
    ~LjCommandLists() override;
    LjCommandLists(const LjCommandLists&) = delete;
    LjCommandLists& operator=(const LjCommandLists&) = delete;

    WindowHandle window() const { return window_; }

    // Copy-data from LJ: copies a known list's block and posts its rebuild; answers 0.
    std::int32_t OnCopyData(WindowHandle sender, const platform::CopyData& data) override;
    // The posted rebuild: record list and rows from the list's block.
    void OnPosted(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) override;

    const std::vector<LjListRow>& rows(LjList list) const { return lists_[Index(list)].rows; }
    const std::vector<LjListEntry>& entries(LjList list) const {
        return lists_[Index(list)].entries;
    }
    const std::vector<std::uint8_t>& block(LjList list) const { return lists_[Index(list)].block; }

    // The window goes away: blocks, records and rows are released.
    void ReleaseAll();

  private:
    struct ListState {
        std::vector<std::uint8_t> block;
        std::vector<LjListEntry> entries;
        std::vector<LjListRow> rows;
    };
    static std::size_t Index(LjList list) { return static_cast<std::size_t>(list); }
    void Rebuild(LjList list);

    ChangeNotices& notices_;
    platform::WindowMessages& windows_;
    WindowHandle window_ = 0;
    std::array<ListState, kLjListCount> lists_;
};

}  // namespace tessaro
