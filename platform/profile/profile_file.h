#pragma once
// Profile files (.ini) read and written as the Windows profile functions do: bracketed
// section names and key=value lines; section and key names match without regard to case;
// a write replaces the key's line (or adds the section and the key) and keeps every other
// line of the file as it was. A UTF-8 byte-order mark at the start is accepted and kept.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaro::platform {

// The whole file's text; none when there is no file. Raises TessaroError naming the file and
// the system's reason when something is at the path but cannot be read (a folder included).
std::optional<std::string> ReadProfileText(const std::string& path);

// The value of `key` in `section`, with surrounding blanks and one pair of enclosing
// quotes removed; `fallback` when the file, the section or the key is missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path);

// Writes key=value into the section, creating the file, the section or the key when
// missing. False when the file cannot be read or written; the old file then stays as it was.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

struct ProfileEntry {
    std::string section, key, value;
};

// The same for several keys, in order, with one write of the file: its new text is what
// writing them one by one would leave.
bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries, const std::string& path);

// The same two on a file's text, without the file: `text` is what the file holds (none: no
// file), the result of a write is the file's new text.
std::string ProfileStringInText(const std::optional<std::string>& text, std::string_view section,
                                std::string_view key, std::string_view fallback);
std::string ProfileTextWith(const std::optional<std::string>& text, std::string_view section,
                            std::string_view key, std::string_view value);

}  // namespace tessaro::platform
