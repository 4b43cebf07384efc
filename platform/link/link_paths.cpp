/*
 * Builds the link folder's path and makes sure it is usable, and writes and reads back the entry
 * names inside it: window sockets as "window-<handle>", class links with odd characters escaped.
 */
#include "platform/link/link_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace tessaro::platform::link {

std::string DefaultLinkDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path counts; a relative or empty value falls through to the temporary
    // directory.
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/tessaro-link";
    const char* tmp = std::getenv("TMPDIR");
    // The uid suffix keeps users apart in a shared temporary directory, e.g. uid 1000 gives
    // /tmp/tessaro-link-1000.
    std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    return base + "/tessaro-link-" + std::to_string(getuid());
}

bool PrepareLinkDirectory(const std::string& dir, std::string* why) {
    auto fail = [why](std::string what) {
        if (why != nullptr) *why = std::move(what);
        return false;
    };
    // EEXIST is not a failure: the checks below decide whether the existing entry can be used.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return fail(std::string("it cannot be made: ") + std::strerror(errno));
    }
    struct stat st {};
    // lstat, not stat, so that a symbolic link is seen as itself and not as what it points to.
    if (lstat(dir.c_str(), &st) != 0) {
        return fail(std::string("it cannot be read: ") + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) return fail("it is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return fail("it is not a folder");
    if (st.st_uid != getuid()) return fail("it belongs to another user");
    // chmod runs only when group or other bits are set, e.g. mode 0755 becomes 0700.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        return fail(std::string("other users' access to it cannot be taken away: ") +
                    std::strerror(errno));
    }
    return true;
}

std::string WindowSocketName(WindowHandle window) {
    return "window-" + std::to_string(window);
}

std::optional<WindowHandle> ParseWindowSocketName(std::string_view name) {
    constexpr std::string_view prefix = "window-";
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    WindowHandle value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    // Trailing characters and a zero handle are both rejected, e.g. "window-12x" and "window-0"
    // give nothing.
    if (ec != std::errc() || end != name.data() + name.size() || value == 0) return std::nullopt;
    return value;
}

std::string ClassLinkName(std::string_view class_name) {
    if (class_name.empty() || class_name.size() > kMaxClassName) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "class-";
    for (char c : class_name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                           (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (plain) {
            out += c;
        } else {
            // Each other byte becomes two upper-case hex digits, e.g. '.' (0x2E) gives "%2E".
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

}  // namespace tessaro::platform::link
