#pragma once
// The [ola] section of the settings file: whether the DMX levels also go to OLA, to which
// universe and through which olad port. Unlike the older sections, a value that is not one
// of those accepted is refused with a message naming it, and the key keeps its default.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/settings.h"

namespace tessaro {

inline constexpr char kOlaSection[] = "ola";

// Each value as the file and the options window write it, or none when it is refused.
std::optional<bool> ParseOlaEnabled(std::string_view text);            // "1" or "0"
std::optional<std::uint32_t> ParseOlaUniverse(std::string_view text);  // 0..4294967295
std::optional<std::uint16_t> ParseOlaPort(std::string_view text);      // 1..65535

// "OLA universe 'abc' refused: a universe is a number from 0 to 4294967295."
std::string OlaRefusal(std::string_view key, std::string_view value);

// Reads the three keys through `get(key)`, which answers "" for a missing key. A missing
// key gives its default; a refused one too, and its message is in the answer.
std::vector<std::string> LoadOlaSettings(const std::function<std::string(const char*)>& get,
                                         Settings& settings);

// The three keys and their values, in the file's order.
std::vector<std::pair<const char*, std::string>> OlaSettingsLines(const Settings& settings);

}  // namespace tessaro
