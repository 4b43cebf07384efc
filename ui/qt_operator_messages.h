#pragma once
// The operator's message boxes. None is modal, so MIDI input and the timers keep running
// while a box is open.

#include "model/services.h"

namespace tessaro {

class QtOperatorMessages : public OperatorMessages {
  public:
    void ShowError(const std::string& message) override;
    void ShowErrorBox(const std::string& text, const std::string& caption) override;
    void ShowInfo(const std::string& text) override;
};

}  // namespace tessaro
