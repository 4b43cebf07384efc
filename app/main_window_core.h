#pragma once
// The main window's logic without its widgets: creation, the three timers, connecting
// MIDI, draining the MIDI input queue, show files, settings and closing. The Qt window
// forwards its events here and mirrors the core; tests drive it directly.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/midi_ports.h"
#include "app/port_worker.h"
#include "app/settings_file.h"
#include "model/core.h"

namespace tessaro {

inline constexpr int kHeightWithStatus = 588;
inline constexpr int kHeightWithoutStatus = 500;
inline constexpr int kSlideStart = -340;
inline constexpr int kSlideStep = 10;
inline constexpr int kSlideRest = 50;

// What the logic asks of the window it belongs to.
class MainWindowView {
  public:
    virtual ~MainWindowView() = default;
    // Lets queued window messages (MIDI input included) be handled.
    virtual void ProcessPendingMessages() = 0;
    virtual void SetWindowHeight(int height) = 0;
    virtual void SetTabAreaTop(int top) = 0;
};

// Work done by other parts of the program, reached through hooks so that each can be
// replaced in tests.
struct MainWindowHooks {
    MidiInputFactory create_midi_input;                        // raises when no port exists
    std::function<void(const std::string&)> load_device_file;  // LoadDeviceFile
    std::function<void()> setup_patch_grid;                    // patch grid after a show load
    MidiPortLister list_midi_ports;                            // for the device watch
    MidiPortWatcher watch_midi_ports;  // the system's notices of ports; none: tick and count
    // Where ports are opened and closed; none: on the calling thread, at once.
    std::function<std::unique_ptr<PortWorker>()> port_worker;
};

// How often the device watch looks for the configured device where the system gives no
// notices of ports coming and going.
inline constexpr int kDeviceWatchInterval = 1000;  // ms

class MainWindowCore {
  public:
    MainWindowCore(Core& core, MidiOutputPort& output, SettingsFile settings,
                   MainWindowHooks hooks);

    void SetView(MainWindowView* view) { view_ = view; }

    // Creation of the main window, in order: MIDI input, tab area out of sight,
    // thresholds, LoadSettings (which connects MIDI), counts and selections.
    void FormCreate();

    // Opens the configured device's ports on the port worker; the MIDI status says
    // "Connected" or "No Device connected" when the open is over. Ports already open on the
    // same device stay open, so no message is lost; a new input is open before the one it
    // replaces lets go.
    void ConnectMidi();
    // Whether an open or close of ports is still under way on the port worker.
    bool PortsBusy() const { return switching_; }
    // The names of the installed input ports, from the system's list where it keeps one
    // (nothing is closed or opened to read them); empty when there is no list.
    std::optional<std::vector<std::string>> InputPortNames() const;
    void LoadSettings();  // then ConnectMidi; an unreadable file is reported, fields stay
    void SaveSettings();  // raises "Unable to write to <path>"

    // Timers. SlideTick answers whether the slide-in goes on.
    bool SlideTick();       // tim_fx_start, 15 ms
    void StartTimerTick();  // tim_start, once after 1000 ms
    void LjTimerTick();     // Timer1, 500 ms
    // The device watch: when the configured device has gone (unplugged, its JACK client
    // ended) the ports are let go and the MIDI status field says "No Device connected";
    // when it is there again, MIDI is connected again by the same name and the surface gets
    // the current page's fader positions and lights. Does nothing while no device is
    // configured. Runs on the system's notices of ports (from FormCreate on); where the
    // system gives none, tim_device_watch runs it every kDeviceWatchInterval instead.
    void DeviceWatchTick();

    // Drains the input queue into HandleMidiEvent, one event at a time in arrival order.
    void MidiInput1MidiInput();

    void LoadShowFile(const std::string& path);
    // The part of LoadShowFile after the read: `image` is the file's start, at least
    // kShowImageSize bytes (else "Stream read error" and the show stays as it was).
    void LoadShowImage(std::span<const std::uint8_t> image);
    void SaveShowFile(const std::string& path);
    // "Load Tessaro file" / "Save Tessaro file" once the operator chose a file.
    void LoadChosenShowFile(const std::string& path);
    void SaveChosenShowFile(const std::string& path);

    // Closing the main window (not "Exit"): autosave, then the controller reset. A failed
    // autosave raises (its message ends with kAutosaveFailedNote) and the window stays open;
    // a failed reset is reported and the closing goes on.
    void FormClose();
    // The autosave writes the show back only to the file it was loaded from or saved to in
    // this run, or where no file is yet: a show that failed to load is never written over.
    // A show changed since then is saved beside that file instead (NotSavedOverPath), and
    // the operator is told where.
    bool AutosaveMayWrite(const std::string& path) const;
    // Whether the show differs from what it was when last loaded or saved (at creation when
    // neither happened yet).
    bool ShowChangedSinceFile() const;
    // The file the show in memory came from (loaded or saved) in this run; empty: none.
    const std::string& show_file() const { return show_file_; }

    // Runs one handler; an error it raises goes to the general error report and the
    // program runs on.
    void Guarded(const std::function<void()>& handler);

    Core& core() { return core_; }
    MidiInputPort* midi_input() { return input_.get(); }
    MidiOutputPort& midi_output() { return output_; }
    const SettingsFile& settings_file() const { return settings_file_; }
    int window_height() const { return window_height_; }
    int tab_top() const { return core_.state.slide_top; }

  private:
    void ReportError(const std::string& message);
    // MidiInput1, bound to the drain; none when no input port exists.
    void CreateMidiInput();
    // The device watch (device_watch.cpp).
    void StartDeviceWatch();
    void CheckDevice();
    void LetGoOfDevice();
    void RememberDevicePorts();  // the identities of the ports ConnectMidi is about to open
    void TakeShowAsFiled();      // the show as it is now counts as unchanged
    // The autosave when the show may not go back to `path`: beside it, if it changed.
    void SaveShowBeside(const std::string& path);
    // Input lost to a full queue: the monitor says how much, the MIDI status the total.
    void ReportLostInput();
    // Every input component the program makes hands its events and its losses here.
    void BindInput(MidiInputPort& input);
    // ConnectMidi; `take_up`: the surface came back and gets its page once the ports are open.
    void Connect(bool take_up);
    struct Switch;
    void FinishSwitch(const std::shared_ptr<Switch>& job);
    // The port is closed on the worker, after every open and close before it.
    void CloseLater(std::unique_ptr<MidiInputPort> input);

    Core& core_;
    MidiOutputPort& output_;
    SettingsFile settings_file_;
    MainWindowHooks hooks_;
    MainWindowView* view_ = nullptr;
    std::unique_ptr<MidiInputPort> input_;  // MidiInput1; none when creation failed
    std::string show_file_;
    std::vector<std::uint8_t> filed_show_;  // the show when last loaded, saved or created
    std::unique_ptr<MidiPortWatch> port_watch_;
    struct {
        std::uint64_t input = 0, output = 0;
    } device_ports_;  // the identities of the configured device's ports when last connected
    std::uint64_t lost_input_ = 0;             // messages lost since the start
    std::uint64_t lost_input_unreported_ = 0;  // of those, not yet in the monitor
    int ticks_to_refresh_ = 0;  // the surface was taken up again: refresh it at this tick
    // What the ports are open on (or being opened on), so that a connect with the same
    // device leaves them open.
    struct Wanted {
        std::string device;
        std::uint64_t input = 0, output = 0;
        bool disableout = false;
        bool operator==(const Wanted&) const = default;
    };
    std::optional<Wanted> wanted_;  // asked for last
    std::optional<Wanted> open_;    // open now, as far as the last finished switch knows
    bool input_ok_ = false, output_ok_ = false;  // the parts of open_ that did open
    std::uint64_t serial_ = 0;  // of the last switch asked for; a finished older one is stale
    bool switching_ = false;
    bool handled_while_switching_ = false;  // presses handled while the surface's lights waited
    std::unique_ptr<PortWorker> ports_;     // before the inputs it may still be closing go
    int window_height_ = kHeightWithoutStatus;
};

// A path as the settings keep it: its first 120 characters.
std::string RememberedPath(const std::string& path);

// Where the autosave puts a show that may not go back to `path`: the same folder, named
// "<name> (not saved over, <date> <time>).tss" (no ':', so Windows takes it too); from the
// second on for the same second, ", 2", ", 3"... within the brackets.
std::string NotSavedOverPath(const std::string& path, const std::tm& when, int serial = 1);

// What the operator reads when the autosave wrote the show beside a file it did not come from.
std::string NotSavedOverNotice(const std::string& path, const std::string& written);

// What the operator reads when the autosave failed, after the error itself.
inline constexpr char kAutosaveFailedNote[] =
    "\n\nThe show was not saved, so the window stays open. "
    "\"Exit\" in the \"Application\" menu leaves without saving.";

// An error of loading a file, naming the file when the message does not already:
// "Stream read error" becomes "Stream read error\nDevice file: <path>".
std::string NamingTheFile(const std::string& message, const std::string& kind,
                          const std::string& path);

}  // namespace tessaro
