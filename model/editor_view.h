#pragma once
// What the main window's button and fader editors show. The core fills these; the
// widgets mirror them and hand operator input back to the core.

#include <string>

namespace tessaro {

struct ButtonEditorView {
    std::string lbl_button_id = "1";
    std::string txt_btn_caption;
    std::string txt_btn_press_action;
    std::string txt_btn_release_action;
    bool check_btn_ignorepage = false;
    bool check_btn_glow = false;
    bool ignorepage_enabled = true;  // only while page 1 is current
};

struct FaderEditorView {
    std::string lbl_fader_id = "1";
    std::string txt_fader_caption;
    int TrackBar2 = 127;  // slider value: 127 - position (0 at the top)
    int lbl_fader_dmxpatch = 0;
    std::string txt_fader_action_up;
    int lbl_fader_threshold_up = 1;  // what every fader record holds until a show is loaded
    std::string txt_fader_action_down;
    int lbl_fader_threshold_down = 1;
    bool check_fader_ignorepage = false;
    bool check_fader_ignoreflash = false;
    bool ignorepage_enabled = true;
};

}  // namespace tessaro
