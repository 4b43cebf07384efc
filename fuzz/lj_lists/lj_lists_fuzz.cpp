// LJ's lists as they arrive over the link: copy-data blocks with any data id and any
// bytes, the posted rebuilds (also with wParam values LJ never posts), and the rows.
//
// Input: records of [op u8][...]: op bit 0 clear: copy-data with dwData chosen by the next
// byte, a 16-bit length and that many bytes; bit 0 set: a posted message (msg, wParam).

#include "dispatch/lj_lists.h"
#include "fuzz/common/fuzz_input.h"
#include "tests/support/recording_doubles.h"

using namespace tessaro;

namespace {

constexpr std::uint32_t kDataIds[] = {
    ljlist::kHotkeysDataId,
    ljlist::kSequencesDataId,
    ljlist::kCuesDataId,
    ljlist::kCuelistsDataId,
    ljlist::kBGCuesDataId,
    0,
    258,
    0xFFFFFFFFu,
};

void CheckList(const LjCommandLists& lists, LjList list) {
    const std::size_t entry_size =
        list == LjList::Hotkeys ? ljlist::kHotkeyEntrySize : ljlist::kListEntrySize;
    const auto& entries = lists.entries(list);
    const auto& rows = lists.rows(list);
    FUZZ_CHECK(rows.size() == entries.size());
    // The rows shown are those of the last block received for the list, one per whole record.
    FUZZ_CHECK(entries.size() == lists.block(list).size() / entry_size);
    const std::size_t name_capacity = list == LjList::Hotkeys ? 35 : 30;
    for (const LjListRow& row : rows) FUZZ_CHECK(row.name.size() <= name_capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    ChangeNotices notices;
    testing::RecordingWindowMessages windows;
    LjCommandLists lists(notices, windows);

    while (!in.empty()) {
        const std::uint8_t op = in.U8();
        if ((op & 1) == 0) {
            const std::uint32_t id = kDataIds[in.U8() % std::size(kDataIds)];
            const auto bytes = in.Take(in.U16());
            // The sender's buffer is gone after the call: hand over a copy that dies with it.
            std::vector<std::uint8_t> sent(bytes.begin(), bytes.end());
            FUZZ_CHECK(lists.OnCopyData(7, {id, sent}) == 0);
        } else {
            const std::uint32_t msg = (op & 2) ? ljlist::kHotkeysReady : ljlist::kListReady;
            lists.OnPosted(msg, static_cast<std::int32_t>(in.U32()), 0);
        }
        // Deliver what the window posted to itself, as its message loop would.
        auto posted = std::move(windows.posted);
        windows.posted.clear();
        for (const auto& p : posted) lists.OnPosted(p.msg, p.wParam, p.lParam);
    }
    for (std::size_t l = 0; l < kLjListCount; ++l) CheckList(lists, static_cast<LjList>(l));
    lists.ReleaseAll();
    return 0;
}
