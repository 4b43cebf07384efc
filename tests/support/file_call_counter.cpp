/*
 * Interposes fsync, rename, open and open64 with extern "C" definitions that count each call in
 * atomic counters and then forward to the next definition of the same symbol, found once through
 * dlsym(RTLD_NEXT). Both open variants go through Open, which counts only opens with O_CREAT.
 * CountedFileCalls reads the three counters and ResetFileCalls sets them back to zero.
 */
#include "tests/support/file_call_counter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <atomic>
#include <cstdarg>

namespace tessaro::testing {
namespace {

std::atomic<int> fsyncs{0}, renames{0}, creates{0};

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int Open(const char* symbol, const char* path, int flags, mode_t mode) {
    using Real = int (*)(const char*, int, ...);
    if ((flags & O_CREAT) != 0) ++creates;
    // Function-local statics resolve each real function once, on first use.
    static const Real real_open = Next<Real>("open");
    static const Real real_open64 = Next<Real>("open64");
    // symbol[4] is '6' only for "open64", so each entry point forwards to its own real function.
    const Real real = symbol[4] == '6' ? real_open64 : real_open;
    return real(path, flags, mode);
}

mode_t ModeOf(int flags, va_list args) {
    // The mode argument is passed only with O_CREAT or O_TMPFILE; it is read as int because
    // variadic arguments are promoted, and 0 is forwarded otherwise.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

FileCalls CountedFileCalls() {
    return {fsyncs.load(), renames.load(), creates.load()};
}

void ResetFileCalls() {
    fsyncs = 0;
    renames = 0;
    creates = 0;
}

}  // namespace tessaro::testing

// The program's own calls bind to these before the C library's.
extern "C" {

int fsync(int fd) {
    using Real = int (*)(int);
    static const Real real = tessaro::testing::Next<Real>("fsync");
    ++tessaro::testing::fsyncs;
    return real(fd);
}

int rename(const char* from, const char* to) noexcept {
    using Real = int (*)(const char*, const char*);
    static const Real real = tessaro::testing::Next<Real>("rename");
    ++tessaro::testing::renames;
    return real(from, to);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = tessaro::testing::ModeOf(flags, args);
    va_end(args);
    return tessaro::testing::Open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = tessaro::testing::ModeOf(flags, args);
    va_end(args);
    return tessaro::testing::Open("open64", path, flags, mode);
}

}  // extern "C"
