#pragma once
// The check at launch that no other copy of the program runs: two copies would share the
// control surface and send every press to LJ twice.

#include "model/services.h"
#include "platform/instance/instance_lock.h"

namespace tessaro {

inline constexpr char kAlreadyRunning[] =
    "Tessaro is already running. Only one copy may use the control surface at a time.";

// True when this copy may go on (it now holds `lock` for its whole run); otherwise the
// operator has been told that Tessaro already runs, and this copy ends.
bool StartsAlone(platform::InstanceLock& lock, OperatorMessages& messages);

}  // namespace tessaro
