#pragma once
// The scenarios that both LJ link tests run: against the socket link and its stand-in
// (tests/lj_link) and against Windows window messages and the Windows stand-in
// (tests/win32). Each test drives its own link; the cases and what they must give are here.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dispatch/lj_lists.h"
#include "dispatch/sendto_lj.h"

namespace tessaro::testing::lj_scenarios {

// Each command: the line the stand-in prints, and the "Last LJ cmd:" text afterwards.
struct CommandCase {
    void (LjLink::*send)(std::int32_t);
    std::int32_t n;
    const char* line;
    const char* status;
};
inline const CommandCase kCommands[] = {
    {&LjLink::SendCuelist, 3, "message 2025 3 1", "Cuelist : 3"},
    {&LjLink::SendCue, 12, "message 2026 12 1", "Cue : 12"},
    {&LjLink::SendSeqOn, 5, "message 2028 5 1", "Seq on : 5"},
    {&LjLink::SendSeqOff, 7, "message 2028 -1 -1", "Seq off : 7"},
    {&LjLink::SendBGCue, -3, "message 2029 -3 1", "BGCue : -3"},
    {&LjLink::SendHotkeyDown, 300, "message 2030 300 0", "Hotkey down : 300"},
    {&LjLink::SendHotkeyUp, 65578, "message 2031 65578 0", "Hotkey up : 65578"},
};

// DMX-in: levels set before a send, and the level byte each of those channels then carries;
// every other channel carries 0.
struct DmxLevelCase {
    int channel;
    std::int32_t level;
    std::uint8_t byte;
};
inline constexpr DmxLevelCase kDmxLevels[] = {
    {1, 255, 255}, {2, -1, 255}, {100, 128, 128}, {512, 300, 44}};
inline constexpr char kDmxPrefix[] = "copydata 268 1088 ";

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Checks the stand-in's line for the record sent after the levels of kDmxLevels were set.
inline void ExpectDmxRecord(const std::string& line) {
    ASSERT_TRUE(line.starts_with(kDmxPrefix)) << line;
    const auto bytes = FromHex(std::string_view(line).substr(std::string_view(kDmxPrefix).size()));
    // The layout written out, not taken from the code under test.
    ASSERT_EQ(bytes.size(), 1088u);
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "offset " << i;
    for (std::size_t i = 64; i < 576; ++i) EXPECT_EQ(bytes[i], 1) << "offset " << i;
    for (int k = 1; k <= 512; ++k) {
        std::uint8_t expected = 0;
        for (const auto& c : kDmxLevels) {
            if (c.channel == k) expected = c.byte;
        }
        EXPECT_EQ(bytes[575 + static_cast<std::size_t>(k)], expected) << "channel " << k;
    }
}

// The stand-in's list requests, as it prints them, for the command list window `window`.
inline std::vector<std::string> ListRequestLines(std::int32_t window) {
    std::vector<std::string> lines;
    for (std::int32_t code : ljmsg::kRequestCodes) {
        lines.push_back("message 2624 " + std::to_string(code) + " " + std::to_string(window));
    }
    return lines;
}

// A list file, and the rows of each list once LJ's answers to "Update" are in.
inline constexpr char kListFile[] =
    "# a small show\n"
    "seq 12 Twelve\nseq 7 Intro\nseq 12345 Big\n"
    "cue 5 Warm wash\ncue 1 Blackout\n"
    "cuelist 2 Act two\n"
    "bgcue 3 Stars\n"
    "hotkey 300 Flash\nhotkey 0x1002A Strobe\n";
inline constexpr std::size_t kListFileSequences = 3;
using Rows = std::vector<std::pair<std::string, std::string>>;  // number, name
struct ListRows {
    LjList list;
    Rows rows;
};
inline const ListRows kListFileRows[] = {
    {LjList::Sequences, {{"0007", "Intro"}, {"0012", "Twelve"}, {"12345", "Big"}}},
    {LjList::Cues, {{"0001", "Blackout"}, {"0005", "Warm wash"}}},
    {LjList::Cuelists, {{"0002", "Act two"}}},
    {LjList::BGCues, {{"0003", "Stars"}}},
    {LjList::Hotkeys, {{"300", "Flash"}, {"($0001002A)", "Strobe"}}},
};

inline Rows RowsOf(const LjCommandLists& lists, LjList list) {
    Rows out;
    for (const auto& r : lists.rows(list)) out.emplace_back(r.number, r.name);
    return out;
}

inline void ExpectListFileRows(const LjCommandLists& lists) {
    for (const auto& expected : kListFileRows) {
        EXPECT_EQ(RowsOf(lists, expected.list), expected.rows)
            << "list " << static_cast<int>(expected.list);
    }
}

}  // namespace tessaro::testing::lj_scenarios
