#pragma once
// The device editor's "Add" fields and their "Auto learn" boxes. Every received MIDI
// message fills them while their box is ticked, whether the editor is showing or not.

#include <string>

#include "model/kind_learning.h"

namespace tessaro {

struct LearnFields {
    bool checkbox_button_learn = true;
    bool checkbox_fader_learn = true;
    bool checkbox_button_auto = true;
    bool checkbox_fader_auto = true;
    std::string txt_add_btn_byte1 = "176";
    std::string txt_add_btn_byte2 = "73";
    std::string txt_add_fader_byte1 = "176";
    std::string txt_add_fader_byte2 = "81";
    // The kind of the next added control, proposed by learning, changed by the operator;
    // and the light values of the next added button.
    ControlKind add_btn_kind = ControlKind::Standard;
    ControlKind add_fader_kind = ControlKind::Standard;
    std::string txt_add_btn_lit = "127";
    std::string txt_add_btn_unlit = "0";
    KindLearner learner;
};

}  // namespace tessaro
