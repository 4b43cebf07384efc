#pragma once
// One copy of the program at a time: a second copy would open the same control surface and
// every press would reach LJ twice. The lock is the system's own and goes with the process
// that holds it, so a copy that crashed never blocks the next start.

#include <memory>
#include <string>

namespace tessaro::platform {

class InstanceLock {
  public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock (or no lock can be had here, which must not
    // keep the operator from starting); false when another running copy holds it.
    virtual bool TryAcquire() = 0;
};

// The system's lock for this user's session. Linux: an flock'ed file in the user's runtime
// folder ($XDG_RUNTIME_DIR, else a file of this user's in $TMPDIR or /tmp). Windows: a named
// mutex. `name` tells programs apart.
std::unique_ptr<InstanceLock> CreateSystemInstanceLock(const std::string& name);

// Where the lock file for `name` lives (Linux); follows $XDG_RUNTIME_DIR.
std::string InstanceLockPath(const std::string& name);

inline constexpr char kTessaroInstanceName[] = "tessaro";

}  // namespace tessaro::platform
