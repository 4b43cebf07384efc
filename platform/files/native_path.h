#pragma once
// Paths travel through the program as UTF-8 text. These turn them into the system's own
// form: on Windows wide characters (the narrow file functions there speak the ANSI code
// page, which cannot name every file), elsewhere the bytes as they are.

#include <cstdio>
#include <filesystem>
#include <string>

namespace tessaro::platform {

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// fopen on a UTF-8 path.
std::FILE* OpenFile(const std::string& utf8_path, const char* mode);

// Removes the file; false when it could not.
bool RemoveFile(const std::string& utf8_path);

}  // namespace tessaro::platform
