/*
 * Encodes and decodes the link's frames, each a run of little-endian 32-bit fields behind a 4-byte
 * length that counts the bytes after it. ParseFrame checks the length against the kind as soon as
 * the first 8 bytes are there, and decodes at most one frame from the front of a buffer. The
 * Append functions add a frame to the end of an outgoing byte vector, so several frames can be
 * queued in one buffer.
 */
#include "platform/link/wire.h"

namespace tessaro::platform::link {
namespace {

// Builds a little-endian value from the four bytes starting at `at`; the caller must have checked
// that b holds them. For example, bytes 0x14, 0, 0, 0 give 20.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::int32_t ReadI32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(ReadU32(b, at));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 24));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
}

}  // namespace

ParseResult ParseFrame(std::span<const std::uint8_t> b) {
    ParseResult r;
    // Fewer than 8 bytes cannot show both length and kind, so the result stays kNeedMore with
    // nothing consumed.
    if (b.size() < 8) return r;
    const std::uint32_t length = ReadU32(b, 0);
    const std::uint32_t kind = ReadU32(b, 4);
    switch (kind) {
        case static_cast<std::uint32_t>(FrameKind::kMessage):
            if (length != kMessageBodySize) return {ParseStatus::kBad, {}, 0};
            break;
        case static_cast<std::uint32_t>(FrameKind::kReply):
            if (length != kReplyBodySize) return {ParseStatus::kBad, {}, 0};
            break;
        case static_cast<std::uint32_t>(FrameKind::kCopyData):
            // The first test comes first so the subtraction cannot wrap; a frame with an empty
            // block has length 20.
            if (length < kCopyDataHeadSize || length - kCopyDataHeadSize > kMaxCopyData) {
                return {ParseStatus::kBad, {}, 0};
            }
            // The block size must agree with the frame length before anything waits for it.
            if (b.size() >= kLengthFieldSize + kCopyDataHeadSize &&
                ReadU32(b, 20) != length - kCopyDataHeadSize) {
                return {ParseStatus::kBad, {}, 0};
            }
            break;
        default:
            return {ParseStatus::kBad, {}, 0};
    }
    // The kind checks bound length to at most kCopyDataHeadSize plus kMaxCopyData, so this sum
    // cannot overflow; a message frame totals 4 + 20 = 24 bytes.
    const std::size_t total = kLengthFieldSize + length;
    if (b.size() < total) return r;

    r.status = ParseStatus::kFrame;
    r.consumed = total;
    r.frame.kind = static_cast<FrameKind>(kind);
    r.frame.serial = ReadU32(b, 8);
    switch (r.frame.kind) {
        case FrameKind::kMessage:
            r.frame.msg = ReadU32(b, 12);
            r.frame.wParam = ReadI32(b, 16);
            r.frame.lParam = ReadI32(b, 20);
            break;
        case FrameKind::kCopyData:
            r.frame.from = ReadU32(b, 12);
            r.frame.dwData = ReadU32(b, 16);
            // A copy-data frame with a 100-byte block has length 120 and total 124. Its data is
            // bytes 24 to 123 of b, not a copy, so b must outlive the frame's use.
            r.frame.data = b.subspan(24, length - kCopyDataHeadSize);
            break;
        case FrameKind::kReply:
            r.frame.result = ReadI32(b, 12);
            break;
    }
    return r;
}

void AppendMessage(std::vector<std::uint8_t>& out, std::uint32_t serial, std::uint32_t msg,
                   std::int32_t wParam, std::int32_t lParam) {
    PutU32(out, kMessageBodySize);
    PutU32(out, static_cast<std::uint32_t>(FrameKind::kMessage));
    PutU32(out, serial);
    PutU32(out, msg);
    PutI32(out, wParam);
    PutI32(out, lParam);
}

void AppendCopyData(std::vector<std::uint8_t>& out, std::uint32_t serial, std::uint32_t from,
                    std::uint32_t dwData, std::span<const std::uint8_t> data) {
    PutU32(out, static_cast<std::uint32_t>(kCopyDataHeadSize + data.size()));
    PutU32(out, static_cast<std::uint32_t>(FrameKind::kCopyData));
    PutU32(out, serial);
    PutU32(out, from);
    PutU32(out, dwData);
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

void AppendReply(std::vector<std::uint8_t>& out, std::uint32_t serial, std::int32_t result) {
    PutU32(out, kReplyBodySize);
    PutU32(out, static_cast<std::uint32_t>(FrameKind::kReply));
    PutU32(out, serial);
    PutI32(out, result);
}

}  // namespace tessaro::platform::link
