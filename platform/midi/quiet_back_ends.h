#pragma once
// The ALSA and JACK libraries talk to the terminal about every back end they cannot reach;
// a missing ALSA sequencer or JACK server is normal here. Once called, they say nothing.

namespace tessaro::platform {

void SilenceBackEnds();

}  // namespace tessaro::platform
