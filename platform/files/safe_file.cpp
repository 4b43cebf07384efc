#include "platform/files/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "model/errors.h"
#include "platform/files/native_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw TessaroError(what + " \"" + path + "\". " + std::strerror(error));
}

// FNV-1a: a short, stable tag for a file name of any length.
std::uint64_t NameTag(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 15];
    }
    return text;
}

constexpr char kTemporarySuffix[] = ".tmp";

fs::path TemporaryBeside(const fs::path& target) {
    std::random_device random;
    const std::uint64_t r = (std::uint64_t{random()} << 32) ^ random();
    return target.parent_path() /
           (PathFromUtf8(TemporaryNamePrefix(Utf8FromPath(target)) + Hex(r, 12) + kTemporarySuffix));
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A temporary file that an earlier write of `target` left behind when it was cut off: our
// own form, or the form older versions used (the name, ".tmp" and up to six digits).
bool IsLeftoverOf(const fs::path& target, const std::string& name) {
    const std::string prefix = TemporaryNamePrefix(Utf8FromPath(target));
    if (name.size() > prefix.size() + std::strlen(kTemporarySuffix) &&
        name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - std::strlen(kTemporarySuffix), std::string::npos,
                     kTemporarySuffix) == 0) {
        return true;
    }
    const std::string older = Utf8FromPath(target.filename()) + ".tmp";
    return name.size() > older.size() && name.size() <= older.size() + 6 &&
           name.compare(0, older.size(), older) == 0 &&
           AllDigits(std::string_view(name).substr(older.size()));
}

// A save that was cut off leaves a full-size temporary file; the next save clears it away
// before it needs the room itself.
void RemoveLeftovers(const fs::path& target) {
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8FromPath(it->path().filename());
        std::error_code kind_ec;
        if (IsLeftoverOf(target, name) &&
            it->symlink_status(kind_ec).type() == fs::file_type::regular) {
            fs::remove(it->path(), kind_ec);
        }
    }
}

// The file a path names once its symbolic links are followed: a link is written through, so
// the show it points at is the one that changes.
fs::path WriteTarget(const std::string& path) {
    fs::path target = PathFromUtf8(path);
    std::error_code ec;
    for (int hops = 0; fs::is_symlink(target, ec); ++hops) {
        if (hops == 40) Fail("Cannot create file", path, ELOOP);
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) Fail("Cannot create file", path, ec.value());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

#ifndef _WIN32

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The folder refuses a new file, the file itself may be written: the whole content goes in
// place. False when the file cannot be opened for writing either.
bool WriteInPlace(const fs::path& target, const std::string& path,
                  std::span<const std::uint8_t> bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes) &&
                         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) Fail("Cannot write file", path, written ? errno : error);
    return true;
}

void SyncFolder(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

}  // namespace

std::string TemporaryNamePrefix(const std::string& path) {
    return ".tessaro-" + Hex(NameTag(Utf8FromPath(PathFromUtf8(path).filename())), 16) + "-";
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathFromUtf8(path), ec);
}

std::uint64_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(PathFromUtf8(path), ec);
    if (ec) Fail("Cannot open file", path, ec.value());
    return size;
}

std::vector<std::uint8_t> ReadFilePrefix(const std::string& path, std::size_t size) {
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) Fail("Cannot open file", path, errno);
    std::vector<std::uint8_t> bytes(size);
    const std::size_t got = std::fread(bytes.data(), 1, size, file);
    std::fclose(file);
    if (got != size) throw TessaroError("Stream read error");
    return bytes;
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    const fs::path target = WriteTarget(path);
    RemoveLeftovers(target);
    const fs::path temporary = TemporaryBeside(target);
#ifdef _WIN32
    // Wide characters: the ANSI code page cannot name every file.
    std::FILE* file = ::_wfopen(temporary.c_str(), L"wb");
    if (file == nullptr) Fail("Cannot create file", path, errno);
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ::_wremove(temporary.c_str());
        Fail("Cannot write file", path, written ? errno : write_error);
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::_wremove(temporary.c_str());
        throw TessaroError("Cannot write file \"" + path + "\". Error " +
                           std::to_string(GetLastError()));
    }
#else
    struct stat old {};
    const bool had_old = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        const bool folder_refused = error == EACCES || error == EPERM || error == EROFS;
        if (folder_refused && had_old && WriteInPlace(target, path, bytes)) return;
        Fail("Cannot create file", path, error);
    }
    if (had_old) {
        // Owner first: a change of owner may clear the set-id bits that the mode restores.
        // Only the owner (or root) may give a file away; otherwise ours stays.
        (void)::fchown(fd, old.st_uid, old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int write_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : write_error;
        ::unlink(temporary.c_str());
        Fail("Cannot write file", path, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Cannot write file", path, error);
    }
    SyncFolder(target);
#endif
}

}  // namespace tessaro::platform
