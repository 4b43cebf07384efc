#include "app/program_folder.h"

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "platform/files/native_path.h"
#else
#include <unistd.h>
#endif

namespace tessaro {

namespace fs = std::filesystem;

std::string ProgramFolder() {
#ifdef _WIN32
    // Wide characters: the folder may have a name the ANSI code page cannot spell.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return platform::Utf8FromPath(fs::path(buffer).parent_path());
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path().string() : exe.parent_path().string();
#endif
}

std::string UserConfigFolder() {
#ifdef _WIN32
    // The roaming application data of the user, as Windows programs keep their settings.
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata != nullptr && *appdata != L'\0') {
        return platform::Utf8FromPath(fs::path(appdata) / L"Tessaro");
    }
    return ProgramFolder();
#else
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        return (fs::path(xdg) / "tessaro").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : "/tmp") / ".config" / "tessaro").string();
#endif
}

bool FolderWritable(const std::string& folder) {
#ifdef _WIN32
    // Try it: a folder's read-only attribute does not stop new files on Windows, its
    // access rights do (an installation under "Program Files" for a standard user).
    const fs::path probe = platform::PathFromUtf8(folder) /
                           (L"tessaro-write-test-" + std::to_wstring(GetCurrentProcessId()));
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
#else
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace tessaro
