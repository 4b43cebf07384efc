#pragma once
// The patch wizard: numbers, or clears, a block of the patch grid's cells. It writes text
// into the grid only; nothing reaches the patch until "Apply Patch".

#include <string>

#include "model/core.h"

namespace tessaro {

class PatchWizard {
  public:
    explicit PatchWizard(Core& core) : core_(core) {}

    std::string Edit1 = "1";    // "Start Fader :"
    std::string Edit2 = "8";    // "End Fader :", set on every showing
    std::string Edit3 = "1";    // "Start Page :"
    std::string Edit4 = "16";   // "End Page :"
    std::string Edit5 = "1";    // "Start DMX Adress :"
    std::string Edit6 = "512";  // "Max. DMX Adress :"

    // Sets "End Fader :" to the number of defined faders.
    void FormShow();

    // Each returns true when the wizard hides; false when a field was not an integer (the
    // message has been shown and nothing was written).
    bool BitBtn1Click();  // "Patch Sel."
    bool BitBtn4Click();  // "Clear Sel."
    bool BitBtn3Click();  // "Clear All"

  private:
    Core& core_;
};

}  // namespace tessaro
