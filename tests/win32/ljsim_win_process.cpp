#include "tests/win32/ljsim_win_process.h"

#include <fstream>
#include <iterator>
#include <thread>

namespace tessaro::testing {

// Only absolute paths are rewritten, so "/tmp/x" becomes "Z:\tmp\x". Empty or relative paths come
// back unchanged.
std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    for (char& c : out) c = c == '/' ? '\\' : c;
    return out;
}

std::string TempFile(const char* prefix) {
    char dir[MAX_PATH + 1] = {};
    char name[MAX_PATH + 1] = {};
    GetTempPathA(sizeof dir, dir);
    // With a unique value of 0, GetTempFileNameA creates the empty file under a fresh name, so the
    // returned name already exists.
    GetTempFileNameA(dir, prefix, 0, name);
    return name;
}

LjSimWinProcess::LjSimWinProcess(const std::vector<std::string>& args)
    : out_path_(TempFile("ljs")) {
    std::string command = "\"" + WindowsPath(TESSARO_LJSIM_WIN_PATH) + "\"";
    for (const std::string& arg : args) command += " \"" + arg + "\"";

    // The handle is made inheritable so that the child, started with handle inheritance on, can
    // write its stdout into the file.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE out =
        CreateFileA(out_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // On failure `process_` stays empty, so started() reports false.
    if (out == INVALID_HANDLE_VALUE) return;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process_)) {
        process_ = {};
    }
    // The child holds its own inherited copy of the handle, so closing ours does not cut off its
    // output.
    CloseHandle(out);
}

LjSimWinProcess::~LjSimWinProcess() {
    Stop();
    DeleteFileA(out_path_.c_str());
}

void LjSimWinProcess::Stop() {
    if (process_.hProcess == nullptr) return;
    TerminateProcess(process_.hProcess, 0);
    // Waiting lets the child exit and drop its handle to the output file before the destructor
    // deletes it.
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    // Clearing `process_` makes a later Stop, such as the destructor's, return at once.
    process_ = {};
}

void LjSimWinProcess::Resume() const {
    const std::string name = "TessaroLjSimResume-" + std::to_string(process_.dwProcessId);
    const HANDLE resume = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (resume == nullptr) return;
    SetEvent(resume);
    CloseHandle(resume);
}

// Returns a complete line from the buffer first. Otherwise it reopens the file, seeks to `read_`
// and appends every new byte; a trailing partial line waits in the buffer. The deadline is checked
// only on passes that found nothing new, with 5 ms sleeps between them.
std::optional<std::string> LjSimWinProcess::NextLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        std::ifstream in(out_path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(read_));
        const std::string more((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        read_ += more.size();
        buffer_ += more;
        if (more.empty()) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace tessaro::testing
