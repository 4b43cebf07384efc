#pragma once
// The frames of the local window-message link (docs/lj-link.md): a request is a message
// or a copy-data block for the window listening on the socket, a reply carries the
// receiver's answer. All integers little-endian.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaro::platform::link {

enum class FrameKind : std::uint32_t {
    kMessage = 1,
    kCopyData = 2,
    kReply = 3,
};

// Sizes of the parts after the leading 4-byte length field.
inline constexpr std::size_t kLengthFieldSize = 4;
inline constexpr std::size_t kMessageBodySize = 20;   // kind, serial, msg, wParam, lParam
inline constexpr std::size_t kCopyDataHeadSize = 20;  // kind, serial, from, dwData, cbData
inline constexpr std::size_t kReplyBodySize = 12;     // kind, serial, result
// The largest copy-data block accepted; a longer frame closes the connection.
inline constexpr std::size_t kMaxCopyData = 4u << 20;

struct Frame {
    FrameKind kind = FrameKind::kMessage;
    std::uint32_t serial = 0;
    // kMessage
    std::uint32_t msg = 0;
    std::int32_t wParam = 0;
    std::int32_t lParam = 0;
    // kCopyData
    std::uint32_t from = 0;
    std::uint32_t dwData = 0;
    std::span<const std::uint8_t> data;  // points into the parsed buffer
    // kReply
    std::int32_t result = 0;
};

enum class ParseStatus {
    kNeedMore,  // no whole frame yet, and nothing wrong so far
    kFrame,     // `frame` is valid, `consumed` bytes belong to it
    kBad,       // the bytes cannot start a valid frame: close the connection
};

struct ParseResult {
    ParseStatus status = ParseStatus::kNeedMore;
    Frame frame;
    std::size_t consumed = 0;
};

// Reads at most one frame from the start of `buffer`, never past its end. A length
// or kind that cannot be valid is reported as soon as its bytes are there, without
// waiting for the rest of the frame.
ParseResult ParseFrame(std::span<const std::uint8_t> buffer);

void AppendMessage(std::vector<std::uint8_t>& out, std::uint32_t serial, std::uint32_t msg,
                   std::int32_t wParam, std::int32_t lParam);
// `data` must not be longer than kMaxCopyData.
void AppendCopyData(std::vector<std::uint8_t>& out, std::uint32_t serial, std::uint32_t from,
                    std::uint32_t dwData, std::span<const std::uint8_t> data);
void AppendReply(std::vector<std::uint8_t>& out, std::uint32_t serial, std::int32_t result);

}  // namespace tessaro::platform::link
