#pragma once
// Whole-file reads and writes for the show and device files. A write never destroys the
// old file: the new content goes to a temporary file beside it, which replaces the old
// one only once it is complete and flushed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaro::platform {

bool FileExists(const std::string& path);

// The file's size in bytes; raises TessaroError naming the file and the system's reason.
std::uint64_t FileSize(const std::string& path);

// Reads exactly `size` bytes from the start of the file; raises TessaroError
// ("Stream read error" when the file is shorter).
std::vector<std::uint8_t> ReadFilePrefix(const std::string& path, std::size_t size);

// Replaces the file's content with `bytes`. On failure raises TessaroError naming the file and
// the system's reason; the old file, if any, is left as it was.
void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tessaro::platform
