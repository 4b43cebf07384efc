/*
 * Lets only the copy that wins the instance lock go on.
 */
#include "app/single_start.h"

namespace tessaro {

bool StartsAlone(platform::InstanceLock& lock, OperatorMessages& messages) {
    if (lock.TryAcquire()) return true;
    messages.ShowInfo(kAlreadyRunning);
    return false;
}

}  // namespace tessaro
