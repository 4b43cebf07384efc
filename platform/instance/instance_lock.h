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
    // Lets go of the lock while the program ends, before it waits for any of its threads:
    // a copy whose end hangs never keeps the next one from starting.
    virtual void Release() = 0;
};

// The system's lock for this user. Linux: a Unix socket bound in the abstract namespace
// under InstanceLockName, which depends on the user alone (not on $XDG_RUNTIME_DIR, $TMPDIR
// or the desktop), and which the kernel lets go of when the process ends. Windows: a named
// mutex in the session's namespace. `name` tells programs apart.
std::unique_ptr<InstanceLock> CreateSystemInstanceLock(const std::string& name);

// The name the lock goes by on Linux: "<name>-<user id>", and "-<tag>" when
// $TESSARO_INSTANCE_TAG is set. Tests set it so that the copies they start meet only each
// other, never a Tessaro the developer has open or another test's.
std::string InstanceLockName(const std::string& name);

inline constexpr char kTessaroInstanceName[] = "tessaro";
inline constexpr char kInstanceTagVariable[] = "TESSARO_INSTANCE_TAG";

}  // namespace tessaro::platform
