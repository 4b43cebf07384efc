/*
 * Installs do-nothing error and info handlers for ALSA's library and JACK's, only on the first
 * call however many threads call, so neither prints anything.
 */
#include "platform/midi/quiet_back_ends.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <mutex>

namespace tessaro::platform {

namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

}  // namespace

void SilenceBackEnds() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&QuietAlsa);
        jack_set_error_function(&QuietJack);
        jack_set_info_function(&QuietJack);
    });
}

}  // namespace tessaro::platform
