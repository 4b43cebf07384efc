// Loading and saving the show file: 16 page images, nothing else.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/main_window_core.h"
#include "dispatch/commands.h"
#include "dispatch/sendto_lj.h"
#include "model/errors.h"
#include "platform/files/native_path.h"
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
    TakeShowAsFiled();
}

void MainWindowCore::SaveShowFile(const std::string& path) {
    if (path.empty()) return;
    // Written beside the old file and swapped in only when complete: a failed save keeps
    // the operator's previous show.
    platform::WriteFileReplacing(path, core_.show.bytes());
    show_file_ = path;
    TakeShowAsFiled();
}

void MainWindowCore::TakeShowAsFiled() {
    const auto bytes = core_.show.bytes();
    filed_show_.assign(bytes.begin(), bytes.end());
}

bool MainWindowCore::ShowChangedSinceFile() const {
    const auto bytes = core_.show.bytes();
    return filed_show_.size() != bytes.size() ||
           std::memcmp(filed_show_.data(), bytes.data(), bytes.size()) != 0;
}

void MainWindowCore::SaveShowBeside(const std::string& path) {
    // Nothing changed: nothing is lost, and no file is left behind.
    if (!ShowChangedSinceFile()) return;
    const std::time_t now = std::time(nullptr);
    std::tm when{};
#ifdef _WIN32
    when = *std::localtime(&now);  // the Windows C library keeps its result per thread
#else
    localtime_r(&now, &when);
#endif
    std::string beside = NotSavedOverPath(path, when);
    std::error_code ec;
    // Never over anything: a second closing within the same second gets a name of its own.
    for (int serial = 2; std::filesystem::exists(
             std::filesystem::symlink_status(platform::PathFromUtf8(beside), ec));
         ++serial) {
        beside = NotSavedOverPath(path, when, serial);
    }
    SaveShowFile(beside);
    if (core_.messages != nullptr) core_.messages->ShowInfo(NotSavedOverNotice(path, beside));
}

std::string NotSavedOverPath(const std::string& path, const std::tm& when, int serial) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &when);
    const std::filesystem::path original = platform::PathFromUtf8(path);
    std::string name = platform::Utf8FromPath(original.stem()) + " (not saved over, " + stamp;
    if (serial > 1) name += ", " + std::to_string(serial);
    name += ").tss";
    return platform::Utf8FromPath(original.parent_path() / platform::PathFromUtf8(name));
}

std::string NotSavedOverNotice(const std::string& path, const std::string& written) {
    return "The show was not saved over " + path +
           ", as it was not loaded from that file or saved to it.\n\nThe show was saved to " +
           written;
}

bool MainWindowCore::AutosaveMayWrite(const std::string& path) const {
    if (path.empty()) return false;
    if (path == show_file_) return true;
    std::error_code ec;
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace tessaro
