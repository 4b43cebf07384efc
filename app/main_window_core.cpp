#include "app/main_window_core.h"

#include <exception>

#include "dispatch/feedback.h"
#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/errors.h"
#include "model/utf8_text.h"

namespace tessaro {

MainWindowCore::MainWindowCore(Core& core, MidiOutputPort& output, SettingsFile settings,
                               MainWindowHooks hooks)
    : core_(core), output_(output), settings_file_(std::move(settings)), hooks_(std::move(hooks)) {
    core_.midi_out = &output_;
    TakeShowAsFiled();
}

void MainWindowCore::FormCreate() {
    CreateMidiInput();
    StartDeviceWatch();

    core_.state.slide_top = kSlideStart;
    if (view_ != nullptr) view_->SetTabAreaTop(kSlideStart);

    for (int p = 1; p <= kPageCount; ++p) {
        for (int f = 1; f <= kControlCount; ++f) {
            core_.show.fader(p, f).threshold_up = 1;
            core_.show.fader(p, f).threshold_down = 1;
        }
    }

    LoadSettings();

    core_.device.buttons.count = 0;
    core_.device.faders.count = 0;
    core_.state.current_page = 1;
    core_.state.selected_button = 1;
    core_.state.selected_fader = 1;
    TakeShowAsFiled();
}

void MainWindowCore::CreateMidiInput() {
    core_.state.midi_input_created = false;
    try {
        if (hooks_.create_midi_input) input_ = hooks_.create_midi_input();
    } catch (const std::exception&) {
        // No MIDI input port installed: the window goes on without an input component.
        input_.reset();
    }
    if (input_) {
        input_->SetOnMidiInput([this] { MidiInput1MidiInput(); });
        input_->SetOnOverflow([this] {
            ++lost_input_;
            ++lost_input_unreported_;
        });
        core_.state.midi_input_created = true;
    }
}

void MainWindowCore::ConnectMidi() {
    const Settings& settings = core_.settings;
    std::string& status = core_.status.lbl_midi_status;
    if (!settings.device.empty()) {
        RememberDevicePorts();
        try {
            if (!input_) throw TessaroError("No MIDI input component");
            input_->Close();
            input_->SetProductName(settings.device);
            input_->Open();
            input_->Start();
            if (!settings.disableout) {
                output_.Close();
                output_.SetProductName(settings.device);
                output_.Open();
            }
            status = "Connected";
            if (lost_input_ > 0) status += ", " + std::to_string(lost_input_) + " lost";
            core_.state.midi_connected = true;
        } catch (const std::exception&) {
            status = "No Device connected";
            core_.state.midi_connected = false;
        }
    } else {
        status = "No connection";
        core_.state.midi_connected = false;
    }
    core_.notices.notify(Changed::StatusTexts);

    window_height_ = settings.view_showstatus ? kHeightWithStatus : kHeightWithoutStatus;
    if (view_ != nullptr) view_->SetWindowHeight(window_height_);
}

void MainWindowCore::LoadSettings() {
    try {
        // A value refused keeps its default, and the operator hears which key it was.
        for (const std::string& refused : settings_file_.Load(core_.settings)) {
            ReportError(refused);
        }
        for (const std::string& refused : settings_file_.LoadOla(core_.settings)) {
            ReportError(refused);
        }
    } catch (const std::exception& e) {
        // Unreadable settings: the operator is told, and the program runs on with the fields
        // as they are (the defaults at start-up).
        ReportError(e.what());
    }
    core_.notices.notify(Changed::Settings);
    ConnectMidi();
}

void MainWindowCore::SaveSettings() {
    settings_file_.Save(core_.settings);
}

bool MainWindowCore::SlideTick() {
    core_.state.slide_top += kSlideStep;
    const bool goes_on = core_.state.slide_top < kSlideRest;
    if (view_ != nullptr) view_->SetTabAreaTop(core_.state.slide_top);
    return goes_on;
}

void MainWindowCore::StartTimerTick() {
    ConnectMidi();
    // Each load stands alone: a damaged device file must not keep the show from loading.
    if (core_.settings.load_last_device && hooks_.load_device_file) {
        const std::string path = core_.settings.last_device;
        try {
            hooks_.load_device_file(path);
        } catch (const std::exception& e) {
            ReportError(NamingTheFile(e.what(), "Device file", path));
        }
    }
    if (core_.settings.load_last_tessarofile) {
        const std::string path = core_.settings.last_tessarofile;
        try {
            LoadShowFile(path);
        } catch (const std::exception& e) {
            ReportError(NamingTheFile(e.what(), "Tessaro file", path));
        }
    }
}

void MainWindowCore::LjTimerTick() {
    if (core_.lj != nullptr) core_.lj->LookUpTick();
}

void MainWindowCore::ReportLostInput() {
    core_.status.input_history.append("Input full: " + std::to_string(lost_input_unreported_) +
                                      " messages lost");
    lost_input_unreported_ = 0;
    if (core_.state.midi_connected) {
        core_.status.lbl_midi_status = "Connected, " + std::to_string(lost_input_) + " lost";
    }
    core_.notices.notify(Changed::StatusTexts);
    core_.notices.notify(Changed::InputHistory);
}

void MainWindowCore::MidiInput1MidiInput() {
    if (!input_) return;
    // Before the events behind the loss: the lost faders' latest values come after it.
    if (lost_input_unreported_ > 0) ReportLostInput();
    while (input_->PendingCount() > 0) {
        const std::unique_ptr<MidiInputEvent> event = input_->TakeEvent();
        if (!event) break;
        // An error ends this event only; the events behind it are still handled.
        Guarded([&] { HandleMidiEvent(core_, event->status, event->data1, event->data2); });
    }
}

void MainWindowCore::LoadChosenShowFile(const std::string& path) {
    LoadShowFile(path);
    core_.settings.last_tessarofile = RememberedPath(path);
    SaveSettings();
}

void MainWindowCore::SaveChosenShowFile(const std::string& path) {
    SaveShowFile(path);
    core_.settings.last_tessarofile = RememberedPath(path);
    SaveSettings();
}

void MainWindowCore::FormClose() {
    const std::string autosave_path = core_.settings.last_tessarofile;
    if (core_.settings.autosave && !autosave_path.empty()) {
        try {
            if (AutosaveMayWrite(autosave_path)) {
                SaveShowFile(autosave_path);
            } else {
                SaveShowBeside(autosave_path);
            }
        } catch (const std::exception& e) {
            // The window stays open: closing now would lose the show.
            throw TessaroError(std::string(e.what()) + kAutosaveFailedNote);
        }
    }
    if (core_.settings.reset_device) {
        // A surface that cannot be reset is no reason to stay: the error is shown and the
        // window closes.
        try {
            ResetSurface(core_);
        } catch (const std::exception& e) {
            ReportError(e.what());
        }
    }
}

void MainWindowCore::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(e.what());
    } catch (...) {
        ReportError("Unknown error");
    }
}

void MainWindowCore::ReportError(const std::string& message) {
    if (core_.messages != nullptr) core_.messages->ShowError(message);
}

std::string NamingTheFile(const std::string& message, const std::string& kind,
                          const std::string& path) {
    if (message.find(path) != std::string::npos) return message;
    return message + "\n" + kind + ": " + path;
}

std::string RememberedPath(const std::string& path) {
    return Utf8Prefix(path, kSettingsPathLimit);
}

}  // namespace tessaro
