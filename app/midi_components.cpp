/*
 * Adapts the platform MIDI system to the window's port interfaces. The input component hands out
 * queued events as MidiInputEvent copies. Port listing reads the presence service's last report
 * where there is one, and otherwise asks the system port by port. A presence watch turns port
 * notices into calls on the user-interface thread for as long as the watch lives.
 */
#include "app/midi_components.h"

#include "platform/midi_presence.h"

namespace tessaro {

std::unique_ptr<MidiInputEvent> MidiInputComponent::TakeEvent() {
    // A null event means the queue was empty, and null is passed on to the caller.
    const std::unique_ptr<TMyMidiEvent> event = input_.TakeEvent();
    if (!event) return nullptr;
    return std::make_unique<MidiInputEvent>(
        MidiInputEvent{event->Status, event->Data1, event->Data2});
}

namespace {

class PresenceWatch : public MidiPortWatch {
  public:
    PresenceWatch(platform::MidiPresence& presence, platform::UiThread& ui,
                  std::function<void()> changed)
        : presence_(presence),
          target_(ui.CreateTarget(
              [changed = std::move(changed)](std::uint32_t, std::uintptr_t) { changed(); })) {
        // Registers the post target, so each presence notice posts to the user-interface thread;
        // there the lambda ignores the posted values and calls changed.
        presence_.SetWatcher(target_.get(), 0);
    }
    // Unregisters before target_ is destroyed after this body, so the presence service is never
    // left posting to a freed target.
    ~PresenceWatch() override { presence_.SetWatcher(nullptr, 0); }

  private:
    platform::MidiPresence& presence_;
    std::unique_ptr<platform::PostTarget> target_;
};

}  // namespace

MidiPortLister MidiPortsOf(platform::MidiSystem& system) {
    if (platform::MidiPresence* presence = system.Presence()) {
        // What the back ends last reported: no port is counted again here.
        return [presence] {
            MidiPortList ports;
            const platform::PresentPorts present = presence->Ports();
            for (const platform::PresentPort& port : present.inputs) {
                ports.inputs.push_back(port.name);
                ports.input_ids.push_back(port.identity);
            }
            for (const platform::PresentPort& port : present.outputs) {
                ports.outputs.push_back(port.name);
                ports.output_ids.push_back(port.identity);
            }
            return ports;
        };
    }
    return [&system] {
        MidiPortList ports;
        std::string name;
        const unsigned inputs = system.InputCount();
        // A port whose name lookup fails is left out, so list positions can differ from system
        // port numbers.
        for (unsigned i = 0; i < inputs; ++i) {
            if (system.InputName(i, name) == platform::midi_result::kOk)
                ports.inputs.push_back(name);
        }
        const unsigned outputs = system.OutputCount();
        for (unsigned i = 0; i < outputs; ++i) {
            if (system.OutputName(static_cast<int>(i), name) == platform::midi_result::kOk)
                ports.outputs.push_back(name);
        }
        return ports;
    };
}

MidiPortWatcher MidiPortWatcherOf(platform::MidiSystem& system, platform::UiThread& ui) {
    platform::MidiPresence* presence = system.Presence();
    // An empty watcher tells callers that this system gives no port notices.
    if (presence == nullptr) return {};
    return [presence, &ui](std::function<void()> changed) -> std::unique_ptr<MidiPortWatch> {
        return std::make_unique<PresenceWatch>(*presence, ui, std::move(changed));
    };
}

MidiInputFactory MidiInputComponents(platform::MidiSystem& system, platform::UiThread& ui) {
    return [&system, &ui]() -> std::unique_ptr<MidiInputPort> {
        return std::make_unique<MidiInputComponent>(system, ui);
    };
}

}  // namespace tessaro
