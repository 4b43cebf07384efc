// The link's frame reader: whole frames, frames still coming, and bytes that can never
// become a frame.

#include "platform/link/wire.h"

#include <gtest/gtest.h>

namespace tessaro::platform::link {
namespace {

// Each word becomes four bytes, lowest first, as the frame reader expects.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return out;
}

// Three frames written into one buffer parse back in order, and consumed lets the caller step past
// each. A message is a 4-byte length of 20 plus those 20 bytes, 24 in all. The copy-data with 3
// bytes is 4 + 20 + 3 = 27. The reply uses the rest.
TEST(Wire, FramesReadBackAsWritten) {
    std::vector<std::uint8_t> buf;
    AppendMessage(buf, 5, 2028, -1, -1);
    const std::uint8_t block[] = {1, 2, 3};
    AppendCopyData(buf, 6, 42, 268, block);
    AppendReply(buf, 7, -9);

    auto r = ParseFrame(buf);
    ASSERT_EQ(r.status, ParseStatus::kFrame);
    EXPECT_EQ(r.frame.kind, FrameKind::kMessage);
    EXPECT_EQ(r.frame.serial, 5u);
    EXPECT_EQ(r.frame.msg, 2028u);
    EXPECT_EQ(r.frame.wParam, -1);
    EXPECT_EQ(r.frame.lParam, -1);
    EXPECT_EQ(r.consumed, 24u);

    auto rest = std::span<const std::uint8_t>(buf).subspan(r.consumed);
    r = ParseFrame(rest);
    ASSERT_EQ(r.status, ParseStatus::kFrame);
    EXPECT_EQ(r.frame.kind, FrameKind::kCopyData);
    EXPECT_EQ(r.frame.from, 42u);
    EXPECT_EQ(r.frame.dwData, 268u);
    EXPECT_EQ(std::vector<std::uint8_t>(r.frame.data.begin(), r.frame.data.end()),
              (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(r.consumed, 27u);

    rest = rest.subspan(r.consumed);
    r = ParseFrame(rest);
    ASSERT_EQ(r.status, ParseStatus::kFrame);
    EXPECT_EQ(r.frame.kind, FrameKind::kReply);
    EXPECT_EQ(r.frame.serial, 7u);
    EXPECT_EQ(r.frame.result, -9);
    EXPECT_EQ(r.consumed, rest.size());
}

// A 100-byte block makes a 124-byte frame. Every shorter prefix, from 0 to 123 bytes, must ask for
// more rather than be called bad, since frames can arrive in pieces.
TEST(Wire, EveryPrefixOfAGoodFrameNeedsMore) {
    std::vector<std::uint8_t> buf;
    const std::vector<std::uint8_t> block(100, 7);
    AppendCopyData(buf, 1, 2, 259, block);
    for (std::size_t n = 0; n < buf.size(); ++n) {
        EXPECT_EQ(ParseFrame(std::span(buf).first(n)).status, ParseStatus::kNeedMore) << n;
    }
}

// Each case holds little more than the length and the kind, so each is rejected from its head
// without waiting for a body. A 4 GiB length is refused at once.
TEST(Wire, BadFramesAreSeenAsSoonAsTheirBytesAreThere) {
    const std::uint32_t too_big = 20 + kMaxCopyData + 1;
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"unknown kind", Words({20, 4})},
        {"kind zero", Words({20, 0})},
        {"message too short", Words({19, 1})},
        {"message too long", Words({21, 1})},
        {"reply of the wrong size", Words({20, 3})},
        {"copy-data shorter than its head", Words({19, 2})},
        {"copy-data too large", Words({too_big, 2})},
        {"length near 4 GiB", Words({0xFFFFFFFF, 2})},
        {"block size larger than the frame", Words({24, 2, 1, 0, 268, 5})},
        {"block size smaller than the frame", Words({24, 2, 1, 0, 268, 3})},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_EQ(ParseFrame(bytes).status, ParseStatus::kBad) << what;
    }
    // A block of exactly kMaxCopyData bytes is accepted, so the too_big length above is the first
    // refused size.
    std::vector<std::uint8_t> biggest;
    const std::vector<std::uint8_t> block(kMaxCopyData, 0);
    AppendCopyData(biggest, 1, 1, 1, block);
    EXPECT_EQ(ParseFrame(biggest).status, ParseStatus::kFrame);
}

}  // namespace
}  // namespace tessaro::platform::link
