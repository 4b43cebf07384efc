#include "tools/ljsim/sim_lists.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace tessaro::ljsim {
namespace {

// Carriage returns count as blanks, so files with CRLF line ends parse the same as files with LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The rest left after a word still starts with its separator; the next call trims it away. An
// empty rest gives an empty word.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    const std::size_t end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

// Decimal (signed) or 0x-prefixed hexadecimal, 32 bits.
std::optional<std::int32_t> ParseNumber(std::string_view word) {
    // The hex form is read as 32 unsigned bits and reinterpreted, so 0xFFFFFFFF becomes -1. It
    // takes no sign, and "0x" alone is rejected. The decimal form must fit a signed 32-bit value,
    // otherwise from_chars reports out of range.
    if (word.starts_with("0x") || word.starts_with("0X")) {
        std::uint32_t value = 0;
        auto [end, ec] = std::from_chars(word.data() + 2, word.data() + word.size(), value, 16);
        if (ec != std::errc() || end != word.data() + word.size() || word.size() == 2)
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
}

// Spaces and tabs are removed anywhere first, so "0a 1B" and "0a1b" give the same two bytes. An
// odd digit count fails, and an empty string gives an empty block.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view hex) {
    std::string digits;
    for (char c : hex) {
        if (c != ' ' && c != '\t') digits += c;
    }
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        std::uint8_t b = 0;
        auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, b, 16);
        if (ec != std::errc() || end != digits.data() + i + 2) return std::nullopt;
        bytes.push_back(b);
    }
    return bytes;
}

// Little-endian order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Always writes capacity + 1 bytes: a length byte, then the name cut to capacity bytes, then zero
// padding.
void PutName(std::vector<std::uint8_t>& out, const std::string& name, std::size_t capacity) {
    const std::size_t n = std::min(name.size(), capacity);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), capacity - n, 0);
}

}  // namespace

SimLists DefaultLists() {
    SimLists lists;
    lists.sequences = {{1, "Intro"}, {2, "Chase red"}, {12, "Finale"}};
    lists.cues = {{1, "Blackout"}, {5, "Warm wash"}, {7, "Spot center"}};
    lists.cuelists = {{1, "Act one"}, {2, "Act two"}};
    lists.bgcues = {{1, "Haze"}, {3, "Stars"}};
    lists.hotkeys = {{300, "Flash all"}, {65578, "Strobe"}};
    return lists;
}

std::optional<SimLists> ParseLists(std::string_view text, std::string* error) {
    SimLists lists;
    int line_no = 0;
    std::size_t start = 0;
    // Using <= means a last line without '\n' is still read; text ending in '\n' yields one extra
    // empty line, which is skipped.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++line_no;
        if (line.empty() || line.front() == '#') continue;
        // error is written only when non-null, and the line number is counted from 1 including
        // skipped lines.
        auto fail = [&](const std::string& why) {
            if (error != nullptr) *error = "line " + std::to_string(line_no) + ": " + why;
            return std::nullopt;
        };
        std::string_view rest = line;
        const std::string_view kind = NextWord(rest);
        // The hex bytes are everything after the second number, so they may contain spaces.
        if (kind == "raw") {
            const auto request = ParseNumber(NextWord(rest));
            const auto data_id = ParseNumber(NextWord(rest));
            const auto bytes = ParseHex(rest);
            if (!request || !data_id || !bytes)
                return fail("expected: raw <request> <dwData> <hex bytes>");
            lists.raw.push_back({*request, static_cast<std::uint32_t>(*data_id), *bytes});
            continue;
        }
        // Kinds are matched exactly and case-sensitively.
        std::vector<SimEntry>* target = kind == "seq"       ? &lists.sequences
                                        : kind == "cue"     ? &lists.cues
                                        : kind == "cuelist" ? &lists.cuelists
                                        : kind == "bgcue"   ? &lists.bgcues
                                        : kind == "hotkey"  ? &lists.hotkeys
                                                            : nullptr;
        if (target == nullptr) return fail("unknown kind '" + std::string(kind) + "'");
        const auto number = ParseNumber(NextWord(rest));
        if (!number) return fail("expected a number after '" + std::string(kind) + "'");
        // The name is the trimmed rest of the line and may contain spaces or be empty. Duplicate
        // numbers are kept, in file order.
        target->push_back({*number, std::string(Trim(rest))});
    }
    return lists;
}

std::optional<SimLists> LoadLists(const std::string& path, std::string* error) {
    // Binary mode keeps any '\r' in the text; Trim removes it later.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error != nullptr) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseLists(text.str(), error);
}

// Each record is 4 + 4 + 1 + 30 = 39 bytes, so three entries make a 117-byte block.
std::vector<std::uint8_t> EncodeListEntries(const std::vector<SimEntry>& entries) {
    std::vector<std::uint8_t> out;
    for (const SimEntry& e : entries) {
        PutU32(out, static_cast<std::uint32_t>(e.number));
        PutU32(out, 0);  // not read by the bridge
        PutName(out, e.name, 30);
    }
    return out;
}

// Each record is 4 + 1 + 35 = 40 bytes.
std::vector<std::uint8_t> EncodeHotkeyEntries(const std::vector<SimEntry>& entries) {
    std::vector<std::uint8_t> out;
    for (const SimEntry& e : entries) {
        PutU32(out, static_cast<std::uint32_t>(e.number));
        PutName(out, e.name, 35);
    }
    return out;
}

// Only request 261 selects the hotkey record layout. Any request not listed here gives no answer.
std::optional<ListAnswer> AnswerFor(const SimLists& lists, std::int32_t request) {
    switch (request) {
        case 263:
            return ListAnswer{259, false, &lists.sequences};
        case 264:
            return ListAnswer{260, false, &lists.cues};
        case 265:
            return ListAnswer{261, false, &lists.cuelists};
        case 266:
            return ListAnswer{262, false, &lists.bgcues};
        case 261:
            return ListAnswer{257, true, &lists.hotkeys};
        default:
            return std::nullopt;
    }
}

}  // namespace tessaro::ljsim
