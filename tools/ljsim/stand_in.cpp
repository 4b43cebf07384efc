/*
 * Plays LJ's main window. Each message or copy-data is logged and counted, runs before_handling
 * first, then changed for the window, then before_answering last. A list request is answered by
 * copy-data of the encoded list block and any raw blocks tied to that request, and a DMX-in record
 * replaces the 512 kept levels.
 */
#include "tools/ljsim/stand_in.h"

#include <algorithm>

namespace tessaro::ljsim {
namespace {

constexpr std::size_t kKeptCommands = 30;

// Two lowercase hex digits per byte, high nibble first: 0x3A becomes "3a".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return text;
}

}  // namespace

StandIn::StandIn(platform::WindowMessages& windows, std::FILE* out)
    : windows_(windows), out_(out) {}

// A null stream turns logging off; each line is flushed so it is visible at once.
void StandIn::Log(const std::string& line) {
    if (out_ != nullptr) {
        std::fputs(line.c_str(), out_);
        std::fputc('\n', out_);
        std::fflush(out_);
    }
}

std::int32_t StandIn::OnMessage(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) {
    if (before_handling) before_handling();
    const std::string line = "message " + std::to_string(msg) + " " + std::to_string(wParam) + " " +
                             std::to_string(lParam);
    Log(line);
    last_commands_.push_back(line);
    // Only the 30 newest lines are kept.
    if (last_commands_.size() > kKeptCommands) last_commands_.pop_front();
    // lParam carries the handle of the asking window, which receives the answer.
    if (msg == kListRequest) AnswerRequest(wParam, static_cast<WindowHandle>(lParam));
    ++handled_;
    if (changed) changed();
    // Runs after the work is done, so a delay here only holds back the returned 0.
    if (before_answering) before_answering();
    return 0;
}

std::int32_t StandIn::OnCopyData(WindowHandle /*sender*/, const platform::CopyData& data) {
    if (before_handling) before_handling();
    Log("copydata " + std::to_string(data.dwData) + " " + std::to_string(data.bytes.size()) + " " +
        Hex(data.bytes));
    // Only records of at least 576 + 512 = 1088 bytes are taken; shorter ones are logged but leave
    // the levels as they were.
    if (data.dwData == kDmxInDataId && data.bytes.size() >= kDmxLevelsOffset + dmx_levels_.size()) {
        std::copy_n(data.bytes.begin() + kDmxLevelsOffset, dmx_levels_.size(), dmx_levels_.begin());
    }
    ++handled_;
    if (changed) changed();
    if (before_answering) before_answering();
    return 0;
}

void StandIn::AnswerRequest(std::int32_t request, WindowHandle to) {
    const auto answer = AnswerFor(lists_, request);
    if (!answer) return;  // a release (310..314) or a code LJ does not know: just acknowledged
    // The file is reloaded only for requests that have an answer; a parse failure prints the error
    // and keeps the old lists.
    if (!list_file_.empty()) {
        std::string error;
        if (auto fresh = LoadLists(list_file_, &error)) {
            lists_ = std::move(*fresh);
        } else {
            std::fprintf(stderr, "tessaro-ljsim: %s\n", error.c_str());
        }
    }
    // `lists_` may just have been replaced: look the answer up again.
    const auto current = AnswerFor(lists_, request);
    const auto block = current->hotkeys ? EncodeHotkeyEntries(*current->entries)
                                        : EncodeListEntries(*current->entries);
    const std::uint32_t data_id = current->dwData;
    // Copies: a request handled while these sends wait may reload the lists.
    std::vector<RawBlock> raws;
    for (const RawBlock& raw : lists_.raw) {
        if (raw.request == request) raws.push_back(raw);
    }
    // The list block goes first, then the raw blocks in the order the lists hold them.
    windows_.SendCopyData(to, window_, {data_id, block});
    for (const RawBlock& raw : raws) {
        windows_.SendCopyData(to, window_, {raw.dwData, raw.bytes});
    }
}

}  // namespace tessaro::ljsim
