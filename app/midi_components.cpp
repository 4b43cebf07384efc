#include "app/midi_components.h"

namespace tessaro {

std::unique_ptr<MidiInputEvent> MidiInputComponent::TakeEvent() {
    const std::unique_ptr<TMyMidiEvent> event = input_.TakeEvent();
    if (!event) return nullptr;
    return std::make_unique<MidiInputEvent>(
        MidiInputEvent{event->Status, event->Data1, event->Data2});
}

MidiPortLister MidiPortsOf(platform::MidiSystem& system) {
    return [&system] {
        MidiPortList ports;
        std::string name;
        const unsigned inputs = system.InputCount();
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

MidiInputFactory MidiInputComponents(platform::MidiSystem& system, platform::UiThread& ui) {
    return [&system, &ui]() -> std::unique_ptr<MidiInputPort> {
        return std::make_unique<MidiInputComponent>(system, ui);
    };
}

}  // namespace tessaro
