/*
 * Test doubles of the core's services that record each call into public vectors a test inspects
 * afterwards, with public fields that steer their answers. RecordingMidiOut stores short messages
 * or throws fail_with. RecordingMessages keeps error, box and info texts. RecordingWindowMessages
 * logs sent and posted messages and copy data, and answers window look-ups from lj_window, lost
 * and unavailable.
 */
#pragma once
// Recording doubles of the core's services, for tests of the core without MIDI ports,
// LJ or message boxes.

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/services.h"
#include "platform/window_messages.h"

namespace tessaro::testing {

// Defaulted equality compares all three fields, so a test can compare whole vectors of sent
// messages.
struct ShortMessage {
    int status, data1, data2;
    bool operator==(const ShortMessage&) const = default;
};

class RecordingMidiOut : public ShortMessageOutput {
  public:
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        // The check comes before recording, so a failing send leaves sent unchanged.
        if (!fail_with.empty()) throw std::runtime_error(fail_with);
        // The uint8_t arguments widen to int, so each recorded field lies in 0..255.
        sent.push_back({status, data1, data2});
    }
    std::vector<ShortMessage> sent;
    std::string fail_with;  // when set, every send raises this text
};

class RecordingMessages : public OperatorMessages {
  public:
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void ShowErrorBox(const std::string& text, const std::string& caption) override {
        // Caption and text are joined into one string, for example caption "Error" and text "bad
        // file" give "Error: bad file".
        boxes.push_back(caption + ": " + text);
    }
    void ShowInfo(const std::string& text) override { infos.push_back(text); }
    std::vector<std::string> errors, boxes, infos;
};

struct SentMessage {
    WindowHandle to;
    std::uint32_t msg;
    std::int32_t wParam, lParam;
    bool operator==(const SentMessage&) const = default;
};

struct SentCopyData {
    WindowHandle to, from;
    std::uint32_t dwData;
    std::vector<std::uint8_t> bytes;
};

class RecordingWindowMessages : public platform::WindowMessages {
  public:
    WindowHandle FindWindow(std::string_view class_name) override {
        // Only the class name "TLJMainForm" finds a window; any other name gets handle 0, and so
        // does this one while lj_window is 0.
        return class_name == "TLJMainForm" ? lj_window : 0;
    }
    std::int32_t SendMessage(WindowHandle to, std::uint32_t msg, std::int32_t wParam,
                             std::int32_t lParam) override {
        messages.push_back({to, msg, wParam, lParam});
        return 0;
    }
    std::int32_t SendCopyData(WindowHandle to, WindowHandle from,
                              const platform::CopyData& data) override {
        // The bytes are copied into the record, so it stays valid after the caller's buffer is
        // gone.
        copies.push_back({to, from, data.dwData, {data.bytes.begin(), data.bytes.end()}});
        return 0;
    }
    WindowHandle CreateLocalWindow(std::string_view, platform::WindowReceiver* receiver) override {
        receivers.push_back(receiver);
        // Handles count up from 101 in order of creation: the first window gets 101, the second
        // 102.
        return static_cast<WindowHandle>(100 + receivers.size());
    }
    // Destroying a window leaves its receiver in receivers.
    void DestroyLocalWindow(WindowHandle) override {}
    void PostMessage(WindowHandle window, std::uint32_t msg, std::int32_t wParam,
                     std::int32_t lParam) override {
        posted.push_back({window, msg, wParam, lParam});
    }
    bool IsLost(WindowHandle window) const override { return lost.count(window) != 0; }
    std::string UnavailableReason() const override { return unavailable; }

    WindowHandle lj_window = 0;  // what FindWindow("TLJMainForm") answers
    std::vector<SentMessage> messages;
    std::vector<SentCopyData> copies;
    std::vector<SentMessage> posted;
    std::vector<platform::WindowReceiver*> receivers;
    std::set<WindowHandle> lost;  // windows that exist but do not answer
    std::string unavailable;      // what UnavailableReason() answers
};

}  // namespace tessaro::testing
