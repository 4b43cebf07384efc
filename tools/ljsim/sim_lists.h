#pragma once
// The show the LJ stand-in reports: its five lists, read from a plain text file
// (docs/ljsim.md), and their blocks in LJ's record layouts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::ljsim {

struct SimEntry {
    std::int32_t number = 0;  // for hotkeys the function code's 32 bits
    std::string name;
};

// A block sent as it is, after the list that answers `request`.
struct RawBlock {
    std::int32_t request = 0;
    std::uint32_t dwData = 0;
    std::vector<std::uint8_t> bytes;
};

struct SimLists {
    std::vector<SimEntry> sequences, cues, cuelists, bgcues, hotkeys;
    std::vector<RawBlock> raw;
};

// The built-in show, used without --lists.
SimLists DefaultLists();

// Parses the list file; on a bad line returns nothing and says why in `error`.
std::optional<SimLists> ParseLists(std::string_view text, std::string* error);
std::optional<SimLists> LoadLists(const std::string& path, std::string* error);

// 39-byte TLJListEntry records (names cut to 30) and 40-byte TLJHotkeyEntry records
// (captions cut to 35), back to back.
std::vector<std::uint8_t> EncodeListEntries(const std::vector<SimEntry>& entries);
std::vector<std::uint8_t> EncodeHotkeyEntries(const std::vector<SimEntry>& entries);

// What answers one list request: the data identifier and entries of its list.
struct ListAnswer {
    std::uint32_t dwData = 0;
    bool hotkeys = false;
    const std::vector<SimEntry>* entries = nullptr;
};
std::optional<ListAnswer> AnswerFor(const SimLists& lists, std::int32_t request);

}  // namespace tessaro::ljsim
