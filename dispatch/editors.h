#pragma once
// The main window's button and fader editors as the core sees them: what they show and
// what each operator input does to the records. Every access goes through the page rule.
//
// Filling a control counts as a change when its shown value differs from what it showed
// before, and then its handler runs, exactly as for the operator's own input.

#include <string_view>

#include "model/core.h"

namespace tessaro {

void ShowButtonDetails(Core& core);
void ShowFaderDetails(Core& core);

// Button editor handlers.
void ButtonCaptionChanged(Core& core, std::string_view text);  // txt_btn_caption
void ButtonIgnorePageClicked(Core& core, bool checked);        // check_btn_ignorepage
void ButtonGlowClicked(Core& core, bool checked);              // check_btn_glow
void ButtonIdUp(Core& core);                                   // updown_btn
void ButtonIdDown(Core& core);
void ButtonJumpPressed(Core& core);  // btn_btn_jump
void ButtonJumpReleased(Core& core);

// Fader editor handlers.
void FaderCaptionChanged(Core& core, std::string_view text);  // txt_fader_caption
void FaderSliderChanged(Core& core, int slider_value);        // TrackBar2 (0 at the top)
void FaderIgnorePageClicked(Core& core, bool checked);        // check_fader_ignorepage
void FaderIgnoreFlashClicked(Core& core, bool checked);       // check_fader_ignoreflash
void FaderThresholdUpStep(Core& core, int delta);             // updown_fader_threshold_up
void FaderThresholdDownStep(Core& core, int delta);           // updown_fader_threshold_down
void FaderIdUp(Core& core);                                   // updown_fader
void FaderIdDown(Core& core);
void FaderJumpPressed(Core& core);  // btn_fader_jump
void FaderJumpReleased(Core& core);

}  // namespace tessaro
