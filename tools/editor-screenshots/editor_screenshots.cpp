// Draws the "Control detail" tab, the LJ command list, the "Fader Patch" tab and the DMX
// output view with a small sample show and sample LJ lists, and saves them as PNG files:
//   editor-screenshots <folder>
// Runs on any Qt platform, the offscreen one included.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dispatch/commands.h"
#include "dispatch/drag_drop.h"
#include "dispatch/lj_lists.h"
#include "dispatch/sendto_lj.h"
#include "dmx/patch_grid.h"
#include "model/core.h"
#include "platform/no_window_messages.h"
#include "ui/control_detail_tab.h"
#include "ui/dmx_output_window.h"
#include "ui/fader_patch_tab.h"
#include "ui/frm_ljcmd.h"

namespace tessaro {
namespace {

void Append(std::vector<std::uint8_t>& block, std::size_t size, std::size_t name_at,
            std::uint32_t number, const char* name) {
    std::vector<std::uint8_t> record(size, 0);
    std::memcpy(record.data(), &number, 4);
    record[name_at] = static_cast<std::uint8_t>(std::strlen(name));
    std::memcpy(record.data() + name_at + 1, name, std::strlen(name));
    block.insert(block.end(), record.begin(), record.end());
}

// LJ's answer to "Update", delivered as LJ would: copy-data, then the posted rebuild.
void Deliver(LjCommandLists& lists, std::uint32_t data_id, const std::vector<std::uint8_t>& block) {
    lists.OnCopyData(0, {data_id, block});
    if (data_id == ljlist::kHotkeysDataId) {
        lists.OnPosted(ljlist::kHotkeysReady, 0, 0);
    } else {
        lists.OnPosted(ljlist::kListReady, static_cast<std::int32_t>(data_id - 259), 0);
    }
}

void SampleShow(Core& core) {
    core.device.buttons.count = 17;
    core.device.faders.count = 9;
    core.show.page(1).label.assign("Opening");
    core.state.selected_button = 3;
    core.state.selected_fader = 2;
    TFaderRec& fader = core.show.fader(1, 2);
    fader.caption.assign("Front wash");
    fader.position = 96;
    fader.dmxpatch = 12;
    fader.threshold_up = 100;
    fader.threshold_down = 20;
    core.show.button(1, 3).caption.assign("Intro");
    // Eight faders patched in a block from channel 1 on pages 1 and 2, as the wizard does.
    for (int page = 1; page <= 2; ++page) {
        for (int f = 1; f <= 8; ++f) {
            TFaderRec& rec = core.show.fader(page, f);
            rec.dmxpatch = (page - 1) * 8 + f;
            if (page == 1 && f != 2) rec.position = 16 * f - 1;
        }
    }
    core.show.fader(1, 2).dmxpatch = 12;
}

bool Save(QWidget& widget, const QString& path) {
    const bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    using namespace tessaro;
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? argv[1] : "docs");

    platform::NoWindowMessages windows;  // no LJ: what is sent goes nowhere
    Core core;
    LjLink lj(core, windows);
    core.lj = &lj;
    SampleShow(core);

    ControlDetailTab editors(core);
    LjCommandLists lists(core.notices, windows);
    Tfrm_ljcmd ljcmd(core, lists);

    std::vector<std::uint8_t> sequences, cues, hotkeys;
    Append(sequences, ljlist::kListEntrySize, 8, 12, "Chase red-blue");
    Append(sequences, ljlist::kListEntrySize, 8, 7, "Intro");
    Append(sequences, ljlist::kListEntrySize, 8, 3, "Ballyhoo");
    Append(sequences, ljlist::kListEntrySize, 8, 12345, "Finale sparkle");
    Append(sequences, ljlist::kListEntrySize, 8, 40, "Slow fade");
    Append(cues, ljlist::kListEntrySize, 8, 1, "House lights");
    Append(hotkeys, ljlist::kHotkeyEntrySize, 4, 300, "Blackout");
    Append(hotkeys, ljlist::kHotkeyEntrySize, 4, 65578, "Strobe");
    Deliver(lists, ljlist::kSequencesDataId, sequences);
    Deliver(lists, ljlist::kCuesDataId, cues);
    Deliver(lists, ljlist::kHotkeysDataId, hotkeys);

    // The operator dragged sequence 0007 onto button 3's press field and a cue onto the
    // fader's up field.
    SetPage(core, 1);
    DragStartLjRow(core, "seq", "0007", "Intro");
    DropOnActionField(core, ActionField::ButtonPress);
    DragStartLjRow(core, "cue", "0001", "House lights");
    DropOnActionField(core, ActionField::FaderUp);
    DragStartPagePlus(core);
    DropOnActionField(core, ActionField::FaderDown);

    editors.resize(editors.sizeHint().expandedTo(QSize(640, 0)));
    ljcmd.findChild<QTableWidget*>("lvSequences")->selectRow(1);
    ljcmd.resize(420, 360);
    editors.show();
    ljcmd.show();
    QApplication::processEvents();

    // The patch grid after the show load, and the levels that the faders of page 1 drive.
    SetUpPatchGrid(core);
    for (int f = 1; f <= 8; ++f) {
        const TFaderRec& rec = core.show.fader(1, f);
        SetDmxLevel(core, rec.dmxpatch, 2 * rec.position);
    }
    QWidget no_wizard;
    FaderPatchTab patch_tab(core, &no_wizard);
    patch_tab.resize(760, 330);
    Tfrm_dmxout dmx_out(core);
    patch_tab.show();
    dmx_out.show();
    QApplication::processEvents();

    bool ok = Save(editors, folder.filePath("control-detail.png"));
    ok = Save(patch_tab, folder.filePath("fader-patch.png")) && ok;
    ok = Save(dmx_out, folder.filePath("dmx-output.png")) && ok;
    ok = Save(ljcmd, folder.filePath("lj-commandlist.png")) && ok;
    return ok ? 0 : 1;
}
