#pragma once
// libjack stops its threads with asynchronous cancellation when a client closes: at any
// instruction, also inside our callbacks while they hold a lock or run a destructor, where
// the unwinding would end the program ("terminate called without an active exception") or
// leave a lock held for good. Our callbacks on libjack's threads run their body with
// cancellation off; a cancellation that came meanwhile acts once the body has returned
// everything it held.

#include <pthread.h>

#include <utility>

namespace tessaro::platform {

// Not noexcept, and with no object alive around the body's call: a pending cancellation
// unwinds from the last call, through this frame, back into libjack.
template <class Body>
void WithCancelDeferred(Body&& body) {
    int previous = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    std::forward<Body>(body)();
    pthread_setcancelstate(previous, &previous);
}

}  // namespace tessaro::platform
