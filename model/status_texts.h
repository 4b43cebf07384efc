#pragma once
// Texts of the main window's status fields and labels, and the two MIDI histories.
// The core writes them; the views only show them.

#include <string>

#include "model/history.h"

namespace tessaro {

struct StatusTexts {
    std::string lbl_midi_status;
    std::string lbl_midi_sent;
    std::string lbl_midi_received;
    std::string lbl_midi_translation;
    std::string lbl_lj_status;
    std::string lbl_lj_cmd;
    std::string lbl_ola_status;  // the OLA output beside LJ: "Off", "Online", "No olad", ...
    std::string lbl_currentpage;
    std::string lbl_status = "Status : Running";
    std::string Label13 = "Page  1 - No Name";  // "Active page" on the page options tab
    std::string lbl_macros_count;
    std::string lbl_macros_next;
    std::string lbl_fader_action;

    History input_history;   // "Midi input history"
    History output_history;  // "Midi output history"
};

}  // namespace tessaro
