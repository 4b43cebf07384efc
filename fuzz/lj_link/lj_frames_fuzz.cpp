// Any bytes on a link connection: the reader never reads past them, and every frame it
// accepts is written back byte for byte by the writer.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/link/wire.h"

using namespace tessaro::platform::link;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that the sanitizer sees any read past them.
    std::vector<std::uint8_t> input(data, data + size);
    std::span<const std::uint8_t> rest(input);
    for (;;) {
        const ParseResult r = ParseFrame(rest);
        if (r.status != ParseStatus::kFrame) break;
        if (r.consumed == 0 || r.consumed > rest.size()) __builtin_trap();
        std::vector<std::uint8_t> again;
        switch (r.frame.kind) {
            case FrameKind::kMessage:
                AppendMessage(again, r.frame.serial, r.frame.msg, r.frame.wParam, r.frame.lParam);
                break;
            case FrameKind::kCopyData:
                AppendCopyData(again, r.frame.serial, r.frame.from, r.frame.dwData, r.frame.data);
                break;
            case FrameKind::kReply:
                AppendReply(again, r.frame.serial, r.frame.result);
                break;
        }
        if (again.size() != r.consumed || std::memcmp(again.data(), rest.data(), r.consumed) != 0) {
            __builtin_trap();
        }
        rest = rest.subspan(r.consumed);
    }
    return 0;
}
