// The link's frame parser over a stream of bytes from another process: every frame it
// takes must lie inside the buffer, encode back to the same bytes, and never be taken
// from a shorter prefix.

#include <cstring>
#include <vector>

#include "fuzz/common/fuzz_input.h"
#include "platform/link/wire.h"

using namespace tessaro::platform::link;

namespace {

std::vector<std::uint8_t> Encode(const Frame& f) {
    std::vector<std::uint8_t> out;
    switch (f.kind) {
        case FrameKind::kMessage:
            AppendMessage(out, f.serial, f.msg, f.wParam, f.lParam);
            break;
        case FrameKind::kCopyData:
            AppendCopyData(out, f.serial, f.from, f.dwData, f.data);
            break;
        case FrameKind::kReply:
            AppendReply(out, f.serial, f.result);
            break;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> stream(data, size);
    while (true) {
        const ParseResult r = ParseFrame(stream);
        if (r.status != ParseStatus::kFrame) {
            FUZZ_CHECK(r.consumed == 0);
            break;
        }
        FUZZ_CHECK(r.consumed >= kLengthFieldSize + kReplyBodySize && r.consumed <= stream.size());
        if (r.frame.kind == FrameKind::kCopyData) {
            FUZZ_CHECK(r.frame.data.data() >= stream.data());
            FUZZ_CHECK(r.frame.data.data() + r.frame.data.size() <= stream.data() + r.consumed);
        }
        const std::vector<std::uint8_t> again = Encode(r.frame);
        FUZZ_CHECK(again.size() == r.consumed);
        FUZZ_CHECK(std::memcmp(again.data(), stream.data(), again.size()) == 0);
        // A connection that has only part of the frame yet must keep waiting for it.
        const std::size_t cut = r.consumed / 2 + 1;
        if (cut < r.consumed) {
            FUZZ_CHECK(ParseFrame(stream.first(cut)).status == ParseStatus::kNeedMore);
        }
        stream = stream.subspan(r.consumed);
    }
    return 0;
}
