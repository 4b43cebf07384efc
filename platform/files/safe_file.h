#pragma once
// Whole-file reads and writes for the show, device and settings files. A write never destroys
// the old file: the new content goes to a temporary file beside it, which replaces the old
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
//
// - A symbolic link is written through: its target gets the new content, the link stays.
// - The new file keeps the old one's permissions (and its owner and group where allowed).
// - The temporary file has a short name of its own, so a long file name still works.
// - Temporary files of an earlier write of the same file that was cut off (power loss, a
//   killed process) are removed first.
// - When the folder refuses a new file but the file itself can be written, the complete
//   content is written in place instead.
void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

// The name a temporary file for `path` gets (without its folder) begins with this; the rest
// is random. Leftovers of this form are ours to remove.
std::string TemporaryNamePrefix(const std::string& path);

}  // namespace tessaro::platform
