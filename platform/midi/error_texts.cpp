/*
 * Gives the fixed English text for each of nine MIDI result codes: a known code writes its text
 * into `text` and returns true.
 */
#include "platform/midi/error_texts.h"

namespace tessaro::platform {

// The codes covered include success as well as errors, so kOk also yields a text.
bool MidiErrorText(MidiResult code, std::string& text) {
    namespace mr = midi_result;
    switch (code) {
        case mr::kOk:
            text = "The specified command was carried out.";
            return true;
        case mr::kError:
            text = "Undefined external error.";
            return true;
        case mr::kBadDeviceId:
            text = "The device identifier specified is out of range.";
            return true;
        case mr::kAllocated:
            text = "The specified device is already in use by another program.";
            return true;
        case mr::kInvalidHandle:
            text = "The specified device handle is invalid.";
            return true;
        case mr::kNoDriver:
            text = "The MIDI system that serves this device is not available.";
            return true;
        case mr::kNoMemory:
            text = "The system could not allocate or lock memory.";
            return true;
        case mr::kInvalidParam:
            text = "An invalid parameter was passed to a system function.";
            return true;
        case mr::kStillPlaying:
            text = "The buffer is still in use by the device.";
            return true;
        // Any other code returns false and leaves the caller's string as it was, so the caller
        // picks what to show instead.
        default:
            return false;
    }
}

}  // namespace tessaro::platform
