#pragma once
// Assigning actions by drag and drop: a drag start fills the shared drag record from a
// command list; a drop copies it into the selected button's or fader's record (pairing
// "on" with "off" and "press" with "release"); a double-click clears an action field.

#include <string_view>

#include "model/core.h"

namespace tessaro {

enum class ActionField { ButtonPress, ButtonRelease, FaderUp, FaderDown };

// A row of an LJ list: object "seq", "cue", "cuelist", "bgcue" or "hotkey".
void DragStartLjRow(Core& core, std::string_view object, std::string_view number,
                    std::string_view caption);
// The internal command list's page field, "Page +" and "Page -".
void DragStartPage(Core& core, int page);
void DragStartPagePlus(Core& core);
void DragStartPageMinus(Core& core);
// A drag that found no row to carry.
void DragStartEmpty(Core& core);

void DropOnActionField(Core& core, ActionField target);
void ClearActionField(Core& core, ActionField target);  // double-click

// The internal command list's page switch: "Page <n>" with its up/down, 1..16.
struct PageSwitch {
    int page = 1;
    std::string txt_page = "Page 1";
    void Step(int delta);
};

}  // namespace tessaro
