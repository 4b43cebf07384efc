/*
 * Checks that ProductNameOf turns a raw port name into a product name by dropping a trailing ALSA
 * client:port address, JACK capture and playback words, a2j's bracketed number and direction, and
 * an in or out ending, and that ProductNamesOf numbers repeated names.
 */
#include "platform/midi/port_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro::platform {
namespace {

struct NameCase {
    const char* raw;
    const char* product;
};

TEST(PortNames, DropAddressesAndDirections) {
    const std::vector<NameCase> cases = {
        {"nanoKONTROL2:nanoKONTROL2 MIDI 1 20:0", "nanoKONTROL2:nanoKONTROL2 MIDI 1"},  // ALSA
        {"nanoKONTROL2:nanoKONTROL2 MIDI 1 24:0",
         "nanoKONTROL2:nanoKONTROL2 MIDI 1"},         // plugged in again
        {"system:midi_capture_1", "system:midi_1"},   // JACK input side
        {"system:midi_playback_1", "system:midi_1"},  // and its output side
        {"a2j:BCF2000 [24] (capture): BCF2000 MIDI 1", "a2j:BCF2000: BCF2000 MIDI 1"},
        {"a2j:BCF2000 [28] (playback): BCF2000 MIDI 1", "a2j:BCF2000: BCF2000 MIDI 1"},
        {"test-surface:midi_out", "test-surface:midi"},
        {"test-surface:midi_in", "test-surface:midi"},
        {"surface:in", "surface"},
        {"Launchpad:Launchpad MIDI In 28:0", "Launchpad:Launchpad MIDI"},
        {"Main Room:Inside 16:0", "Main Room:Inside"},  // "in" only as a whole word
    };
    // The raw name is printed with each failure, so it shows which case went wrong.
    for (const auto& c : cases) EXPECT_EQ(ProductNameOf(c.raw), c.product) << c.raw;
}

// The first "X:Port" keeps the plain name, and later copies get #2 and #3 in list order; "Y:Port"
// is counted on its own.
TEST(PortNames, RepeatedNamesAreNumberedInListOrder) {
    EXPECT_EQ(ProductNamesOf({"X:Port 20:0", "Y:Port 21:0", "X:Port 22:0", "X:Port 23:0"}),
              (std::vector<std::string>{"X:Port", "Y:Port", "X:Port #2", "X:Port #3"}));
}

}  // namespace
}  // namespace tessaro::platform
