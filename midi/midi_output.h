#pragma once
// TMidiOutput: one MIDI output port; all feedback to the control surface goes out
// through SendShort.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/midi_callback.h"
#include "midi/midi_errors.h"
#include "midi/miditype.h"
#include "model/services.h"
#include "platform/midi_system.h"
#include "platform/ui_post.h"

namespace tessaro {

class TMidiOutput : public ShortMessageOutput {
  public:
    // Selects no port: DeviceID() stays 0 and ProductName() empty until one is written.
    TMidiOutput(platform::MidiSystem& system, platform::UiThread& ui);
    ~TMidiOutput() override;
    TMidiOutput(const TMidiOutput&) = delete;
    TMidiOutput& operator=(const TMidiOutput&) = delete;

    // Number of output ports found at construction.
    std::uint16_t DeviceCount() const { return device_count_; }

    // Refused while open; -1 is the MIDI mapper.
    void SetDeviceID(int id);
    int DeviceID() const { return device_id_; }
    void SetProductName(const std::string& name);
    const std::string& ProductName() const { return product_name_; }

    // On the user-interface thread, after a system-exclusive block has been sent.
    std::function<void()> Onmidioutput;

    // Never raise: false when the port could not be opened / was not open.
    virtual bool Open();
    virtual bool Close();
    // Raises "MIDI Output device not open" when closed.
    virtual void SendEvent(const TMyMidiEvent& event);
    // Does not check the state: a closed port raises the system's text.
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    virtual void SendLong(const std::uint8_t* data, std::uint16_t length);
    bool IsOpen() const { return open_; }

    std::uint16_t Error() const { return error_; }
    std::string ErrorText(std::uint16_t code) const;

  private:
    void OnPosted(std::uint32_t msg, std::uintptr_t param);
    void Check(platform::MidiResult result);
    void Release(platform::SysexBuffer* header);  // a block the system is done with

    platform::MidiSystem& system_;
    std::uint16_t device_count_ = 0;
    int device_id_ = 0;
    std::string product_name_;
    std::uint16_t error_ = 0;
    bool open_ = false;
    platform::MidiHandle handle_ = 0;
    std::unique_ptr<TCallbackInfo> callback_;
    std::vector<std::unique_ptr<TMyMidiHdr>> sending_;  // blocks the system has not given back
    std::unique_ptr<platform::PostTarget> window_;      // destroyed first: drops unhandled posts
};

}  // namespace tessaro
