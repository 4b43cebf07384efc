#pragma once
// What the core needs from outside itself, each as a small interface: the short-message
// output to the control surface, the operator's message boxes, and change notices for
// the views that mirror the core.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {

// Sends one short MIDI message to the control surface; raises on a system error.
class ShortMessageOutput {
  public:
    virtual ~ShortMessageOutput() = default;
    virtual void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
};

// Message boxes for the operator.
class OperatorMessages {
  public:
    virtual ~OperatorMessages() = default;
    // The general error report: the standard error box with the message.
    virtual void ShowError(const std::string& message) = 0;
    // A box with the error icon and its own caption, e.g. "Device Error".
    virtual void ShowErrorBox(const std::string& text, const std::string& caption) = 0;
    // A plain notice (e.g. a table that is full).
    virtual void ShowInfo(const std::string& text) = 0;
};

// Which part of the core changed, so that a view refreshes only what it shows.
enum class Changed {
    StatusTexts,
    InputHistory,
    OutputHistory,
    ButtonEditor,
    FaderEditor,
    LearnFields,
    PageLabels,
    DmxLevels,
    PatchGrid,
    DeviceDefinition,
    DeviceEditor,
    CommandLists,
    Settings,
};

class ChangeNotices {
  public:
    using Listener = std::function<void(Changed)>;
    void subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }
    void notify(Changed what) const {
        for (const auto& listener : listeners_) listener(what);
    }

  private:
    std::vector<Listener> listeners_;
};

}  // namespace tessaro
