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
    : core_(core),
      output_(output),
      settings_file_(std::move(settings)),
      hooks_(std::move(hooks)),
      ports_(hooks_.port_worker ? hooks_.port_worker() : CreateInlinePortWorker()) {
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
        BindInput(*input_);
        core_.state.midi_input_created = true;
    }
}

void MainWindowCore::BindInput(MidiInputPort& input) {
    input.SetOnMidiInput([this] { MidiInput1MidiInput(); });
    input.SetOnOverflow([this] {
        ++lost_input_;
        ++lost_input_unreported_;
    });
}

// One open of the configured device's ports, carried from the user-interface thread to the
// port worker and back.
struct MainWindowCore::Switch {
    std::uint64_t serial = 0;
    std::string device;
    bool take_up = false;
    std::unique_ptr<MidiInputPort> input;  // the new input; none: the open one stays
    bool open_output = false;
    bool input_ok = false, output_ok = false;
};

void MainWindowCore::ConnectMidi() {
    Connect(false);
}

void MainWindowCore::Connect(bool take_up) {
    const Settings& settings = core_.settings;
    window_height_ = settings.view_showstatus ? kHeightWithStatus : kHeightWithoutStatus;
    if (view_ != nullptr) view_->SetWindowHeight(window_height_);
    if (settings.device.empty()) {
        ++serial_;
        switching_ = false;
        wanted_.reset();
        core_.status.lbl_midi_status = "No connection";
        core_.state.midi_connected = false;
        core_.notices.notify(Changed::StatusTexts);
        return;
    }
    RememberDevicePorts();
    const Wanted want{settings.device, device_ports_.input, device_ports_.output,
                      settings.disableout};
    // Asked for already: the ports open (or being opened) stay as they are.
    if (wanted_ == want && (switching_ || core_.state.midi_connected)) {
        if (!switching_) core_.notices.notify(Changed::StatusTexts);
        return;
    }

    auto job = std::make_shared<Switch>();
    job->serial = ++serial_;
    job->device = want.device;
    job->take_up = take_up;
    // While another switch is under way what is open is not known yet: nothing is kept.
    const bool same_device = !switching_ && open_ && open_->device == want.device;
    const bool keep_input = input_ok_ && same_device && open_->input == want.input && input_;
    const bool keep_output = want.disableout || (output_ok_ && same_device && !open_->disableout &&
                                                 open_->output == want.output);
    if (!keep_input && hooks_.create_midi_input) {
        try {
            job->input = hooks_.create_midi_input();
        } catch (const std::exception&) {
            // No MIDI input port installed: the connect fails.
        }
    }
    job->input_ok = keep_input;
    job->output_ok = keep_output;
    job->open_output = !keep_output;
    // The output is the worker's until the job is done: nothing is sent to it meanwhile.
    if (job->open_output) core_.state.midi_connected = false;
    wanted_ = want;
    switching_ = true;

    MidiInputPort* input = job->input.get();
    MidiOutputPort& output = output_;
    Switch& step = *job;
    const bool make_input = !keep_input;
    ports_->Run(
        [&step, input, &output, make_input] {
            if (make_input) {
                try {
                    if (input == nullptr) throw TessaroError("No MIDI input component");
                    input->SetProductName(step.device);
                    input->Open();
                    input->Start();
                    step.input_ok = true;
                } catch (const std::exception&) {
                    step.input_ok = false;
                }
            }
            if (step.open_output) {
                try {
                    output.Close();
                    output.SetProductName(step.device);
                    output.Open();
                    step.output_ok = true;
                } catch (const std::exception&) {
                    step.output_ok = false;
                }
            }
        },
        [this, job] { FinishSwitch(job); });
}

void MainWindowCore::FinishSwitch(const std::shared_ptr<Switch>& job) {
    if (job->open_output) output_ok_ = job->output_ok;
    if (job->serial != serial_) {
        // Another connect or a let-go came after this one: its input is not used.
        CloseLater(std::move(job->input));
        if (job->open_output) open_.reset();
        return;
    }
    switching_ = false;
    if (job->input) {
        if (job->input_ok) {
            // What the old input still holds is handled first, then what the new one
            // received since it opened.
            MidiInput1MidiInput();
            std::unique_ptr<MidiInputPort> old = std::move(input_);
            if (old) old->SetOnMidiInput({});
            input_ = std::move(job->input);
            BindInput(*input_);
            core_.state.midi_input_created = true;
            CloseLater(std::move(old));
            MidiInput1MidiInput();
        } else {
            CloseLater(std::move(job->input));
        }
        input_ok_ = job->input_ok;
    }
    open_ = wanted_;
    const bool connected = job->input_ok && job->output_ok;
    core_.status.lbl_midi_status = connected ? "Connected" : "No Device connected";
    if (connected && lost_input_ > 0)
        core_.status.lbl_midi_status += ", " + std::to_string(lost_input_) + " lost";
    core_.state.midi_connected = connected;
    core_.notices.notify(Changed::StatusTexts);
    if (!connected) {
        wanted_.reset();  // the next connect tries again
        return;
    }
    const bool missed_lights = handled_while_switching_ && job->open_output;
    handled_while_switching_ = false;
    if (job->take_up || missed_lights) {
        // The surface shows the show again.
        if (job->take_up) ticks_to_refresh_ = 2;
        RefreshFaderPositions(core_);
        RefreshButtonLeds(core_);
    }
}

void MainWindowCore::CloseLater(std::unique_ptr<MidiInputPort> input) {
    if (!input) return;
    std::function<void()> close;
    try {
        close = input->Detach();
    } catch (const std::exception&) {
        // A port that would not stop is closed all the same.
    }
    input.reset();
    if (close) ports_->Run(std::move(close));
}

std::optional<std::vector<std::string>> MainWindowCore::InputPortNames() const {
    if (!hooks_.list_midi_ports) return std::nullopt;
    return hooks_.list_midi_ports().inputs;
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
    if (switching_ && !core_.state.midi_connected && input_->PendingCount() > 0)
        handled_while_switching_ = true;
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
