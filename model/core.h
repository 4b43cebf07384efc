#pragma once
// The core: everything the main window owns and every Part reads and writes: the show,
// the device definition, the shared state, the settings, the texts the views show, and
// the services through which it reaches MIDI, LJ and the operator. One per program.
// It knows no widgets.

#include <array>
#include <string>

#include "model/editor_view.h"
#include "model/learn_fields.h"
#include "model/records.h"
#include "model/services.h"
#include "model/settings.h"
#include "model/shared_state.h"
#include "model/show.h"
#include "model/status_texts.h"
#include "model/text_grid.h"

namespace tessaro {

class LjLink;

struct Core {
    Show show;
    TDeviceDef device{};
    SharedState state;
    Settings settings;
    StatusTexts status;
    LearnFields learn;
    ButtonEditorView button_editor;
    FaderEditorView fader_editor;
    std::array<std::string, kPageCount> page_label_fields;  // txt_page_label_01..16
    // The "Fader Patch" tab's grid: one column per page, one row per defined fader. It has
    // 17 columns and 10 rows, without headers, until a show load sets it up.
    TextGrid patch_grid{kPageCount + 1, 10};

    // Services, set up by the program (or by a test) before any event is handled.
    ShortMessageOutput* midi_out = nullptr;  // MidiOutput1
    LjLink* lj = nullptr;
    OperatorMessages* messages = nullptr;
    ChangeNotices notices;

    // The page rule: page 1 when page 1's record of the control has `ignorepage` set.
    int ButtonPage(int b) const { return show.button(1, b).ignorepage ? 1 : state.current_page; }
    int FaderPage(int f) const { return show.fader(1, f).ignorepage ? 1 : state.current_page; }
    TButtonRec& buttonRecord(int b) { return show.button(ButtonPage(b), b); }
    TFaderRec& faderRecord(int f) { return show.fader(FaderPage(f), f); }
};

}  // namespace tessaro
