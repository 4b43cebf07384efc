#include "platform/profile/profile_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "model/errors.h"
#include "platform/files/native_path.h"
#include "platform/files/safe_file.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tessaro::platform {
namespace {

struct Lines {
    std::vector<std::string> lines;  // without their line ends
    std::string eol;                 // the file's line end, kept on rewrite
    std::string mark;                // a UTF-8 byte-order mark an editor put first, kept
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw TessaroError(what + " \"" + path + "\". " + std::strerror(error));
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The file's text; none when there is no file. Anything else at the path that cannot be read
// raises: a folder there is the operator's to hear about, not a missing file.
std::optional<std::string> ReadAll(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(PathFromUtf8(path), ec);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (status.type() == std::filesystem::file_type::directory)
        Fail("Cannot open file", path, EISDIR);
    if (ec) Fail("Cannot open file", path, ec.value());
    // A pipe or a device could keep the read waiting for ever.
    if (status.type() != std::filesystem::file_type::regular) {
        throw TessaroError("Cannot open file \"" + path + "\". Not a regular file");
    }
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) Fail("Cannot open file", path, errno);
    std::string text;
    char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) Fail("Cannot read file", path, error);
    return text;
}

Lines Split(const std::string& text) {
#ifdef _WIN32
    Lines result{{}, "\r\n", {}};
#else
    Lines result{{}, "\n", {}};
#endif
    if (text.find("\r\n") != std::string::npos) result.eol = "\r\n";
    std::size_t start = 0;
    if (std::string_view(text).starts_with(kByteOrderMark)) {
        result.mark = kByteOrderMark;
        start = kByteOrderMark.size();
    }
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.lines.push_back(std::move(line));
        start = end + 1;
    }
    return result;
}

// The section's name when the line is a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    return Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
}

// The key's name when the line is a key=value line.
std::optional<std::string_view> KeyName(std::string_view line) {
    const auto trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

struct Place {
    std::optional<std::size_t> section;  // index of the header line
    std::optional<std::size_t> key;      // index of the key's line
    std::size_t last_in_section = 0;     // last non-blank line of the section
};

Place Find(const Lines& file, std::string_view section, std::string_view key) {
    Place place;
    bool inside = false;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (auto name = SectionName(line)) {
            if (inside) break;  // the first section of that name is the one
            inside = SameName(*name, section);
            if (inside) place.section = place.last_in_section = i;
            continue;
        }
        if (!inside) continue;
        if (!Trim(line).empty()) place.last_in_section = i;
        if (auto name = KeyName(line); name && SameName(*name, key)) {
            place.key = i;
            break;
        }
    }
    return place;
}

}  // namespace

std::string ProfileStringInText(const std::optional<std::string>& text, std::string_view section,
                                std::string_view key, std::string_view fallback) {
    if (!text) return std::string(fallback);
    const Lines file = Split(*text);
    const Place place = Find(file, section, key);
    if (!place.key) return std::string(fallback);
    const std::string& line = file.lines[*place.key];
    std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string ProfileTextWith(const std::optional<std::string>& text, std::string_view section,
                            std::string_view key, std::string_view value) {
    Lines file = Split(text.value_or(std::string()));
    const std::string entry = std::string(key) + "=" + std::string(value);
    const Place place = Find(file, section, key);
    if (place.key) {
        file.lines[*place.key] = entry;
    } else if (place.section) {
        file.lines.insert(file.lines.begin() + std::ptrdiff_t(place.last_in_section + 1), entry);
    } else {
        file.lines.push_back("[" + std::string(section) + "]");
        file.lines.push_back(entry);
    }
    std::string out = file.mark;
    for (const std::string& line : file.lines) out += line + file.eol;
    return out;
}

std::optional<std::string> ReadProfileText(const std::string& path) {
    return ReadAll(path);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path) {
    try {
        return ProfileStringInText(ReadAll(path), section, key, fallback);
    } catch (const TessaroError&) {
        return std::string(fallback);  // as the system's function does
    }
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
    const ProfileEntry entry{std::string(section), std::string(key), std::string(value)};
    return WritePrivateProfileStrings(std::span(&entry, 1), path);
}

bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries, const std::string& path) {
    std::optional<std::string> text;
    try {
        text = ReadAll(path);
    } catch (const TessaroError&) {
        return false;  // rewriting a file we could not read would lose its other lines
    }
#ifndef _WIN32
    // A read-only file refuses the write, as it does on Windows, even though its folder
    // would let us replace it.
    if (text && ::access(path.c_str(), W_OK) != 0) return false;
#endif
    for (const ProfileEntry& entry : entries) {
        text = ProfileTextWith(text, entry.section, entry.key, entry.value);
    }
    const std::string out = text.value_or(std::string());
    try {
        WriteFileReplacing(
            path, std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace tessaro::platform
