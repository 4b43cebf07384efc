#include "platform/files/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "model/errors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaro::platform {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw TessaroError(what + " \"" + path + "\". " + std::strerror(error));
}

std::string TemporaryNameBeside(const std::string& path) {
    std::random_device random;
    return path + ".tmp" + std::to_string(random() % 1000000);
}

}  // namespace

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::uint64_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) Fail("Cannot open file", path, ec.value());
    return size;
}

std::vector<std::uint8_t> ReadFilePrefix(const std::string& path, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) Fail("Cannot open file", path, errno);
    std::vector<std::uint8_t> bytes(size);
    const std::size_t got = std::fread(bytes.data(), 1, size, file);
    std::fclose(file);
    if (got != size) throw TessaroError("Stream read error");
    return bytes;
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string temporary = TemporaryNameBeside(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) Fail("Cannot create file", path, errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fflush(file) == 0
#ifndef _WIN32
                         && ::fsync(fileno(file)) == 0
#endif
        ;
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        Fail("Cannot write file", path, written ? errno : write_error);
    }
#ifdef _WIN32
    if (!MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::remove(temporary.c_str());
        throw TessaroError("Cannot write file \"" + path + "\". Error " +
                           std::to_string(GetLastError()));
    }
#else
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        Fail("Cannot write file", path, error);
    }
#endif
}

}  // namespace tessaro::platform
