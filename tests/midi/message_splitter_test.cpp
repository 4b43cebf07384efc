/*
 * Tests MessageSplitter by feeding it deliveries and recording each callback as a Message, which
 * holds the bytes and whether more of the same message follows. The parameterized cases compare
 * the whole recorded sequence with an expected one. A separate test checks that a long
 * system-exclusive message is handed over in pieces of kSysexPiece bytes.
 */
#include "platform/midi/message_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The defaulted equality lets EXPECT_EQ compare whole vectors of Messages, flag included.
struct Message {
    Bytes bytes;
    bool continues = false;
    bool operator==(const Message&) const = default;
};

// gtest uses this on failure to print each Message as hex bytes, with "..." when more follows.
void PrintTo(const Message& m, std::ostream* os) {
    for (std::uint8_t b : m.bytes) *os << std::hex << int(b) << ' ';
    if (m.continues) *os << "...";
}

// One splitter takes every delivery in turn, so an open system-exclusive message or a running
// status carries over from one delivery to the next.
std::vector<Message> Split(const std::vector<Bytes>& deliveries) {
    MessageSplitter splitter;
    std::vector<Message> out;
    for (const Bytes& d : deliveries) {
        splitter.Feed(d.data(), d.size(), [&](const std::uint8_t* b, std::size_t n, bool more) {
            out.push_back({Bytes(b, b + n), more});
        });
    }
    return out;
}

struct SplitCase {
    std::string name;
    std::vector<Bytes> deliveries;
    std::vector<Message> expected;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, GivesWholeMessages) {
    EXPECT_EQ(Split(GetParam().deliveries), GetParam().expected);
}

// In the real-time case, 0xF8 is passed on at once while the open 0xF0 message is held back. That
// message is then completed by 6 and 0xF7 across a later delivery.
INSTANTIATE_TEST_SUITE_P(
    Cases, Splitting,
    ::testing::Values(
        // The surface's unterminated message: the press after it ends it and arrives.
        SplitCase{"UnterminatedSysexEndsAtTheNextStatus",
                  {{0xF0, 1, 2, 3}, {0xB0, 0x49, 0x7F}, {0xB0, 0x4A, 0}},
                  {{{0xF0, 1, 2, 3}}, {{0xB0, 0x49, 0x7F}}, {{0xB0, 0x4A, 0}}}},
        SplitCase{"AStatusInsideOneDeliveryEndsIt",
                  {{0xF0, 1, 0x90, 0x3C, 0x7F}},
                  {{{0xF0, 1}}, {{0x90, 0x3C, 0x7F}}}},
        SplitCase{"ANewSysexEndsTheOpenOne",
                  {{0xF0, 1}, {0xF0, 2, 0xF7}},
                  {{{0xF0, 1}}, {{0xF0, 2, 0xF7}}}},
        SplitCase{"RealTimeInsideASysexGoesAloneAndEndsNothing",
                  {{0xF0, 5}, {0xF8}, {6, 0xF7}, {0xB0, 1, 2}},
                  {{{0xF8}}, {{0xF0, 5, 6, 0xF7}}, {{0xB0, 1, 2}}}},
        SplitCase{"RunningStatusAndTwoByteMessages",
                  {{0x90, 0x3C, 0x7F, 0x3D, 0}, {0xC0, 5}, {0xD1, 7}},
                  {{{0x90, 0x3C, 0x7F}}, {{0x90, 0x3D, 0}}, {{0xC0, 5}}, {{0xD1, 7}}}},
        SplitCase{"StrayEndsAndDataWithoutStatusAreDropped", {{0xF7, 1, 2}, {0xF7}}, {}},
        SplitCase{"ACompleteSysexIsOneMessage",
                  {{0xF0, 0x41, 0x10, 0xF7}, {0xFE}},
                  {{{0xF0, 0x41, 0x10, 0xF7}}, {{0xFE}}}}),
    [](const auto& info) { return info.param.name; });

// F0, then 5000 data bytes, then F7 makes 5002 bytes. Exactly two pieces are expected: the first
// is kSysexPiece long and says more follows, the second ends the message. Joined, they equal the
// input, and the note-off arrives as a third message.
TEST(MessageSplitter, ALongSysexComesInPiecesThatSayMoreFollows) {
    Bytes sysex{0xF0};
    // Masking with 0x7F keeps every filler byte below 0x80, so none is taken for a status byte
    // that would end the message early.
    for (int i = 0; i < 5000; ++i) sysex.push_back(static_cast<std::uint8_t>(i & 0x7F));
    sysex.push_back(0xF7);
    const auto out = Split({sysex, {0x80, 1, 2}});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].bytes.size(), MessageSplitter::kSysexPiece);
    EXPECT_TRUE(out[0].continues);
    EXPECT_FALSE(out[1].continues);
    Bytes joined = out[0].bytes;
    joined.insert(joined.end(), out[1].bytes.begin(), out[1].bytes.end());
    EXPECT_EQ(joined, sysex);
    EXPECT_EQ(out[2].bytes, (Bytes{0x80, 1, 2}));
}

}  // namespace
}  // namespace tessaro::platform
