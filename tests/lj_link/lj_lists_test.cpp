// The command list store on its own: what a copy-data does at once, what waits for the
// posted message, and how records become rows.

#include "dispatch/lj_lists.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

// Builds one list record, ljlist::kListEntrySize bytes long and zero-filled. It has the int32
// number at offset 0 in host byte order, the name length at byte 8 and the name from byte 9; the
// counts below show records are stepped through 39 bytes at a time.
std::vector<std::uint8_t> Record(std::int32_t number, std::string_view name) {
    std::vector<std::uint8_t> r(ljlist::kListEntrySize, 0);
    std::memcpy(r.data(), &number, 4);
    r[8] = static_cast<std::uint8_t>(name.size());
    std::memcpy(r.data() + 9, name.data(), name.size());
    return r;
}

struct ListsFixture : ::testing::Test {
    ListsFixture() {
        // Every change notice is appended to `changes`, so a test can check whether anything was
        // announced and when.
        notices.subscribe([this](Changed what) { changes.push_back(what); });
    }
    std::int32_t Receive(std::uint32_t dwData, const std::vector<std::uint8_t>& bytes) {
        return lists.OnCopyData(7, {dwData, bytes});
    }
    // Delivers what was posted, as the event loop would.
    void DeliverPosted() {
        // The queue is taken first and then emptied. A moved-from vector is in an unspecified
        // state, and the clear leaves it empty for anything OnPosted posts again.
        auto posted = std::move(windows.posted);
        windows.posted.clear();
        for (const auto& p : posted) {
            ASSERT_EQ(p.to, lists.window());
            lists.OnPosted(p.msg, p.wParam, p.lParam);
        }
    }

    ChangeNotices notices;
    std::vector<Changed> changes;
    RecordingWindowMessages windows;
    LjCommandLists lists{notices, windows};
};

// Ids 259 to 262 each post 0x400 with their list index (0 to 3) in wParam, and 257 posts 0x46E
// with 0. The block is stored at once, but rows and the change notice wait for the posted message.
TEST_F(ListsFixture, EachListIdPostsItsOwnRebuildAndAnswersZero) {
    struct Case {
        std::uint32_t dwData;
        std::uint32_t msg;
        std::int32_t wParam;
        LjList list;
    };
    const Case cases[] = {
        {259, 0x400, 0, LjList::Sequences}, {260, 0x400, 1, LjList::Cues},
        {261, 0x400, 2, LjList::Cuelists},  {262, 0x400, 3, LjList::BGCues},
        {257, 0x46E, 0, LjList::Hotkeys},
    };
    for (const Case& c : cases) {
        auto block = Record(1, "x");
        // 40 bytes hold one record of either kind: 40 / 39 = 1 list record, or one 40-byte hotkey
        // record.
        block.push_back(0);  // 40 bytes: one record of either size
        EXPECT_EQ(Receive(c.dwData, block), 0);
        ASSERT_EQ(windows.posted.size(), 1u) << c.dwData;
        EXPECT_EQ(windows.posted[0], (SentMessage{lists.window(), c.msg, c.wParam, 0})) << c.dwData;
        EXPECT_EQ(lists.block(c.list), block);
        EXPECT_TRUE(lists.rows(c.list).empty()) << "rebuilt before the post arrived";
        EXPECT_TRUE(changes.empty());
        DeliverPosted();
        EXPECT_EQ(lists.rows(c.list).size(), 1u);
        EXPECT_EQ(changes, std::vector<Changed>{Changed::CommandLists});
        changes.clear();
    }
}

TEST_F(ListsFixture, OtherIdsAreAnsweredZeroAndChangeNothing) {
    // None of these ids is one of the five list ids, so each is answered 0 and stores nothing.
    for (std::uint32_t id : {0u, 256u, 258u, 263u, 268u}) {
        EXPECT_EQ(Receive(id, Record(1, "x")), 0);
    }
    EXPECT_TRUE(windows.posted.empty());
    for (std::size_t i = 0; i < kLjListCount; ++i)
        EXPECT_TRUE(lists.block(static_cast<LjList>(i)).empty());
    // Posts whose wParam names no list, or whose message is neither 0x400 nor 0x46E, change
    // nothing.
    lists.OnPosted(0x400, 4, 0);  // no such list
    lists.OnPosted(0x401, 0, 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ListsFixture, TheBlockIsCopiedNotReferenced) {
    std::vector<std::uint8_t> block = Record(5, "Five");
    Receive(260, block);
    // Overwriting the caller's vector after the call must not change what was stored.
    std::fill(block.begin(), block.end(), 0xFF);  // the sender's buffer is gone after the call
    DeliverPosted();
    ASSERT_EQ(lists.entries(LjList::Cues).size(), 1u);
    EXPECT_EQ(lists.entries(LjList::Cues)[0].number, 5);
    EXPECT_EQ(lists.entries(LjList::Cues)[0].name, "Five");
}

TEST_F(ListsFixture, ReleaseEmptiesEveryList) {
    Receive(259, Record(1, "a"));
    DeliverPosted();
    lists.ReleaseAll();
    EXPECT_TRUE(lists.rows(LjList::Sequences).empty());
    EXPECT_TRUE(lists.block(LjList::Sequences).empty());
}

TEST(LjListRecords, WholeRecordsOnlyAndNamesNeverPastTheirField) {
    std::vector<std::uint8_t> block;
    for (int i = 0; i < 3; ++i) {
        const auto r = Record(i, "n");
        block.insert(block.end(), r.begin(), r.end());
    }
    // Partial trailing records are ignored. 38 bytes give 0 records, 39 and 77 give 1, 78 to 116
    // give 2, and 117 gives 3.
    for (std::size_t size : {0u, 38u, 39u, 77u, 78u, 80u, 116u, 117u}) {
        EXPECT_EQ(ReadListEntries(std::span(block).first(size)).size(), size / 39) << size;
    }
    auto long_name = Record(9, "");
    // A length byte of 255 is capped to the 30 bytes left in a 39-byte record after offset 9.
    long_name[8] = 255;
    std::memset(long_name.data() + 9, 'q', 30);
    EXPECT_EQ(ReadListEntries(long_name).at(0).name, std::string(30, 'q'));

    std::vector<std::uint8_t> hotkey(40, 'h');
    // A hotkey record is 40 bytes with its name length at byte 4. A length of 36 is capped to 35
    // bytes, and 39 bytes hold no hotkey record.
    hotkey[4] = 36;
    EXPECT_EQ(ReadHotkeyEntries(hotkey).at(0).name.size(), 35u);
    EXPECT_TRUE(ReadHotkeyEntries(std::span(hotkey).first(39)).empty());
}

TEST(LjListRows, NumberTexts) {
    const std::pair<std::int32_t, const char*> numbers[] = {
        {7, "0007"}, {123, "0123"}, {12345, "12345"}, {-5, "00-5"}, {0, "0000"}, {1234, "1234"}};
    // Numbers are zero-padded to four characters with the sign counted in the width, so -5 gives
    // "00-5". Wider numbers are not cut.
    for (auto [n, text] : numbers) EXPECT_EQ(ListNumberText(n), text) << n;
    const std::pair<std::uint32_t, const char*> codes[] = {{300, "300"},
                                                           {65535, "65535"},
                                                           {65536, "($00010000)"},
                                                           {65578, "($0001002A)"},
                                                           {0xFFFFFFFF, "($FFFFFFFF)"}};
    // Codes up to 65535 print in decimal. Larger ones print as eight hex digits after $, in
    // parentheses, for example 65578 = 0x0001002A.
    for (auto [code, text] : codes) EXPECT_EQ(HotkeyCodeText(code), text) << code;
}

TEST(LjListRows, NumberedListsSortAsTextHotkeysKeepLjOrder) {
    const std::vector<LjListEntry> entries = {{2000, "b"}, {7, "a"}, {10000, "c"}, {-5, "d"}};
    std::vector<std::string> order;
    // Cue rows sort by their number text, so "10000" comes before "2000".
    for (const auto& row : BuildRows(LjList::Cues, entries)) order.push_back(row.number);
    EXPECT_EQ(order, (std::vector<std::string>{"00-5", "0007", "10000", "2000"}));

    // Hotkey rows keep the order they were given in. Their drag number is the code in signed
    // decimal, so -1 shares its 32 bits with 0xFFFFFFFF.
    const std::vector<LjListEntry> hotkeys = {{65578, "s"}, {300, "f"}, {-1, "all bits"}};
    const auto rows = BuildRows(LjList::Hotkeys, hotkeys);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, "($0001002A)");
    EXPECT_EQ(rows[0].drag_number, "65578");  // a decimal the interpreter accepts
    EXPECT_EQ(rows[1].number, "300");
    EXPECT_EQ(rows[2].drag_number, "-1");  // same 32 bits as the code
    // For numbered lists, the drag number is the padded text itself.
    EXPECT_EQ(BuildRows(LjList::Sequences, {{7, "x"}})[0].drag_number, "0007");
}

}  // namespace
}  // namespace tessaro::testing
