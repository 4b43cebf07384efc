// Loading and saving the show file: 16 page images, nothing else.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/main_window_core.h"
#include "dispatch/commands.h"
#include "dispatch/sendto_lj.h"
#include "model/errors.h"
#include "platform/files/safe_file.h"

namespace tessaro {

void MainWindowCore::LoadShowFile(const std::string& path) {
    if (view_ != nullptr) view_->ProcessPendingMessages();
    if (path.empty()) return;
    if (!platform::FileExists(path)) {
        if (core_.messages != nullptr) {
            core_.messages->ShowErrorBox("Could not find Tessaro File", "Device Error");
        }
        core_.status.lbl_status = "Error while loading TessaroFile";
        core_.notices.notify(Changed::StatusTexts);
        return;
    }
    // A short file is refused before anything is read, so the show in memory stays whole.
    if (platform::FileSize(path) < kShowImageSize) throw TessaroError("Stream read error");
    const std::vector<std::uint8_t> image = platform::ReadFilePrefix(path, kShowImageSize);
    show_file_ = path;
    LoadShowImage(image);
}

void MainWindowCore::LoadShowImage(std::span<const std::uint8_t> image) {
    if (image.size() < kShowImageSize) throw TessaroError("Stream read error");
    std::copy_n(image.begin(), kShowImageSize, core_.show.bytes().begin());

    SetPage(core_, 1);

    // Records read directly, not through the page rule: the last patch of a channel wins.
    for (int p = 1; p <= kPageCount; ++p) {
        for (int f = 1; f <= kControlCount; ++f) {
            const TFaderRec& rec = core_.show.fader(p, f);
            // A position is 0..127; a file may hold anything, and its level stays in range.
            SetDmxLevel(core_, rec.dmxpatch, 2 * std::clamp(rec.position, 0, 127));
        }
    }
    if (core_.lj != nullptr) core_.lj->SendDmxFrame();

    // Filling a page label field is a change of that field: its handler stores the text
    // back into the page's label, at most 30 characters.
    for (int p = 1; p <= kPageCount; ++p) {
        std::string text = core_.show.page(p).label.str();
        std::string& field = core_.page_label_fields[static_cast<std::size_t>(p - 1)];
        if (field != text) {
            field = text;
            core_.show.page(p).label.assign(text, kLabelLimit);
        }
    }
    core_.notices.notify(Changed::PageLabels);

    if (hooks_.setup_patch_grid) hooks_.setup_patch_grid();

    core_.status.lbl_status = "Loading finished";
    core_.notices.notify(Changed::StatusTexts);
}

void MainWindowCore::SaveShowFile(const std::string& path) {
    if (path.empty()) return;
    // Written beside the old file and swapped in only when complete: a failed save keeps
    // the operator's previous show.
    platform::WriteFileReplacing(path, core_.show.bytes());
    show_file_ = path;
}

bool MainWindowCore::AutosaveMayWrite(const std::string& path) const {
    if (path.empty()) return false;
    if (path == show_file_) return true;
    std::error_code ec;
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace tessaro
