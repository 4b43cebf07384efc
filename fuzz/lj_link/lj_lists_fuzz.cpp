// Any block LJ might send to the command list window: the first byte picks the data
// identifier, the rest is the block. The store copies it, rebuilds on the posted message
// and never reads past the block.

#include <cstdint>
#include <vector>

#include "dispatch/lj_lists.h"
#include "tests/support/recording_doubles.h"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::uint32_t kIds[] = {257, 258, 259, 260, 261, 262, 268, 0};
    const std::uint32_t id = kIds[data[0] % 8];
    std::vector<std::uint8_t> block(data + 1, data + size);

    ChangeNotices notices;
    testing::RecordingWindowMessages windows;
    LjCommandLists lists(notices, windows);
    if (lists.OnCopyData(1, {id, block}) != 0) __builtin_trap();
    for (const auto& p : windows.posted) lists.OnPosted(p.msg, p.wParam, p.lParam);

    const bool hotkeys = id == 257;
    const bool known = id == 257 || (id >= 259 && id <= 262);
    const LjList list = hotkeys ? LjList::Hotkeys : static_cast<LjList>(known ? id - 259 : 0);
    const std::size_t expected = !known ? 0 : block.size() / (hotkeys ? 40 : 39);
    if (lists.rows(list).size() != expected) __builtin_trap();
    for (const auto& row : lists.rows(list)) {
        if (row.name.size() > (hotkeys ? 35u : 30u)) __builtin_trap();
    }
    return 0;
}
