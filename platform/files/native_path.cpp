/*
 * Converts between UTF-8 strings and filesystem paths through std::u8string, and opens and removes
 * files by UTF-8 path.
 */
#include "platform/files/native_path.h"

#include <string_view>

namespace tessaro::platform {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* OpenFile(const std::string& utf8_path, const char* mode) {
#ifdef _WIN32
    // Modes like "rb" are ASCII, so widening byte by byte is enough for _wfopen.
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(PathFromUtf8(utf8_path).c_str(), wide_mode.c_str());
#else
    return std::fopen(utf8_path.c_str(), mode);
#endif
}

bool RemoveFile(const std::string& utf8_path) {
    // The error_code overload does not throw; false means failure or no such file.
    std::error_code ec;
    return std::filesystem::remove(PathFromUtf8(utf8_path), ec);
}

}  // namespace tessaro::platform
