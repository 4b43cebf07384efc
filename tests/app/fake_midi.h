/*
 * Fakes of the input and output port interfaces, each over a list of installed names. Each raises
 * a TessaroError naming a port that is not installed. The input must be opened and started before
 * Receive queues anything. Receive then calls the handler from SetOnMidiInput, and the caller
 * drains the queue with PendingCount and TakeEvent, which give nothing while the port is closed.
 * The output records every SendShort as a Short unless fail_with is set.
 */
#pragma once
// MIDI input and output components as the main window sees them, over a list of
// installed port names, recording what is done to them.

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/midi_ports.h"
#include "model/errors.h"

namespace tessaro::testing {

class FakeMidiInput : public MidiInputPort {
  public:
    explicit FakeMidiInput(std::vector<std::string> ports) : ports_(std::move(ports)) {
        // An empty list refuses construction, which stands for a machine with no input port.
        // Otherwise the first name is selected.
        if (ports_.empty()) throw TessaroError("Invalid device ID");
        name_ = ports_.front();
    }
    int DeviceCount() const override { return static_cast<int>(ports_.size()); }
    void SetDeviceID(int n) override {
        // Names may change only while closed, so callers must Close first.
        if (open) throw TessaroError("Change to DeviceID while device was open");
        if (n < 0 || n >= DeviceCount()) throw TessaroError("Invalid device ID");
        name_ = ports_[static_cast<std::size_t>(n)];
    }
    void SetProductName(const std::string& name) override {
        if (open) throw TessaroError("Change to ProductName while device was open");
        if (std::find(ports_.begin(), ports_.end(), name) == ports_.end()) {
            throw TessaroError("MIDI Input Device " + name + " not installed ");
        }
        name_ = name;
    }
    std::string ProductName() const override { return name_; }
    void Open() override {
        open = true;
        opened_name = name_;
    }
    // Starting takes effect only on an open port.
    void Start() override { started = open; }
    void Close() override {
        open = started = false;
        // Closing discards any messages still queued.
        queue.clear();
    }
    std::function<void()> Detach() override {
        // A closed port gives an empty function. An open one is closed, counted in detached, and
        // returns a no-op.
        if (!open) return {};
        Close();
        ++detached;
        return [] {};
    }
    int PendingCount() const override { return open ? static_cast<int>(queue.size()) : 0; }
    std::unique_ptr<MidiInputEvent> TakeEvent() override {
        if (!open || queue.empty()) return nullptr;
        auto event = std::make_unique<MidiInputEvent>(queue.front());
        queue.pop_front();
        return event;
    }
    void SetOnMidiInput(std::function<void()> handler) override { on_input = std::move(handler); }

    // The system's side: a message arrives and the component tells the window.
    void Receive(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        // A message reaching a port that is not started is dropped and the handler is not called.
        if (!started) return;
        queue.push_back({status, data1, data2});
        if (on_input) on_input();
    }

    bool open = false;
    bool started = false;
    int detached = 0;
    std::string opened_name;
    std::deque<MidiInputEvent> queue;
    std::function<void()> on_input;

  private:
    std::vector<std::string> ports_;
    std::string name_;
};

struct Short {
    int status, data1, data2;
    // The defaulted == lets tests compare whole recorded messages and vectors of them.
    bool operator==(const Short&) const = default;
};

class FakeMidiOutput : public MidiOutputPort {
  public:
    explicit FakeMidiOutput(std::vector<std::string> ports) : ports_(std::move(ports)) {}
    void SetProductName(const std::string& name) override {
        if (std::find(ports_.begin(), ports_.end(), name) == ports_.end()) {
            throw TessaroError("MIDI Output Device " + name + " not installed ");
        }
        name_ = name;
    }
    bool Open() override {
        // Opening succeeds only after a name was accepted. opens counts every attempt either way.
        open = !name_.empty();
        ++opens;
        return open;
    }
    bool Close() override {
        // Reports whether the port was open before this call.
        const bool was = open;
        open = false;
        return was;
    }
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        if (!fail_with.empty()) throw TessaroError(fail_with);
        sent.push_back({status, data1, data2});
    }

    bool open = false;
    int opens = 0;
    std::vector<Short> sent;
    std::string fail_with;  // when set, every send raises this text

  private:
    std::vector<std::string> ports_;
    std::string name_;
};

}  // namespace tessaro::testing
