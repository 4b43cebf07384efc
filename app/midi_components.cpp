#include "app/midi_components.h"

namespace tessaro {

std::unique_ptr<MidiInputEvent> MidiInputComponent::TakeEvent() {
    const std::unique_ptr<TMyMidiEvent> event = input_.TakeEvent();
    if (!event) return nullptr;
    return std::make_unique<MidiInputEvent>(
        MidiInputEvent{event->Status, event->Data1, event->Data2});
}

MidiInputFactory MidiInputComponents(platform::MidiSystem& system, platform::UiThread& ui) {
    return [&system, &ui]() -> std::unique_ptr<MidiInputPort> {
        return std::make_unique<MidiInputComponent>(system, ui);
    };
}

}  // namespace tessaro
