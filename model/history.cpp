/*
 * Formats three MIDI bytes as decimal history text, for example 144 - 60 - 127.
 */
#include "model/history.h"

namespace tessaro {

std::string MidiText(int status, int data1, int data2) {
    return std::to_string(status) + " - " + std::to_string(data1) + " - " + std::to_string(data2);
}

}  // namespace tessaro
