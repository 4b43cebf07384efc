/*
 * Keeps the device editor's two text grids, buttons in StringGrid1 and faders in StringGrid2, in
 * step with the live device definition in Core. Each handler calls half() to get a Half whose
 * references point at one grid, its next ID, label, "Add" fields and block, so one code path
 * serves both grids. Row 0 is the header, rows 1..next_id-1 hold entries, and next_id is what
 * ApplyDeviceEdits writes as the block's count. ApplyDeviceEdits copies grids into the definition
 * and LoadDeviceImage copies the other way. Every change ends with a Changed notice so the window
 * redraws.
 */
#include "device/device_editor.h"

#include "device/device_file.h"
#include "model/errors.h"
#include "model/int_text.h"
#include "model/utf8_text.h"
#include "platform/files/safe_file.h"

namespace tessaro {

// One half of the editor: its grid, next ID and label, its "Add" fields and its block of
// the live definition.
struct DeviceEditor::Half {
    TextGrid& grid;
    // One more than the number of entries; it is also the row where the next entry goes and the
    // count written at OK.
    int& next_id;
    std::string& label;
    std::string& byte1;
    std::string& byte2;
    // A copy of the check box, taken when half() runs, unlike the reference fields.
    bool auto_increase;
    TDeviceBlock& block;
    // Used only in messages shown to the operator.
    const char* plural;
    // Chooses the button columns (Lit, Unlit) and the button kinds in KindCell.
    bool buttons;
};

namespace {

// Leaves the header in row 0 and one blank data row, which is the state a next ID of 1 expects.
void ResetGrid(TextGrid& grid) {
    grid.setRowCount(2);
    // The column count is the only thing that tells a button grid from a fader grid.
    const bool buttons = grid.colCount() == kButtonGridColumns;
    grid.setCell(0, 0, "ID");
    grid.setCell(1, 0, "Byte 1");
    grid.setCell(2, 0, "Byte 2");
    grid.setCell(kKindColumn, 0, "Kind");
    if (buttons) {
        grid.setCell(kLitColumn, 0, "Lit");
        grid.setCell(kUnlitColumn, 0, "Unlit");
    }
    // Name is always the last column: column 6 for buttons and column 4 for faders, which is why
    // Lit and Unlit are written only for buttons.
    grid.setCell(grid.colCount() - 1, 0, "Name");
    // Row 1 is kept by setRowCount(2), so it is cleared here to stop an old entry showing after a
    // reset.
    grid.clearRow(1);
}

int NameColumn(const TextGrid& grid) {
    return grid.colCount() - 1;
}

// A light value cell: 0..127 (a data byte); empty means the default.
std::uint8_t LightValue(const std::string& cell, std::uint8_t fallback) {
    // Callers pass 127 for Lit and 0 for Unlit, so an empty cell means fully lit and unlit.
    if (cell.empty()) return fallback;
    const std::int32_t value = StrToInt(cell);
    if (value < 0 || value > 127) {
        throw TessaroError("'" + cell + "' is not a valid light value (0..127)");
    }
    return static_cast<std::uint8_t>(value);
}

ControlKind KindCell(const std::string& cell, bool buttons) {
    // Refuses a name ParseKind does not know and also a kind that belongs to the other grid.
    const auto kind = ParseKind(cell);
    if (!kind || !(buttons ? IsButtonKind(*kind) : IsFaderKind(*kind))) {
        throw TessaroError("'" + cell + "' is not a kind of " + (buttons ? "button" : "fader"));
    }
    return *kind;
}

// Fills only the kind, light and name cells; the caller writes the ID and byte cells.
void ShowForm(TextGrid& grid, int row, const ControlForm& form, bool buttons) {
    grid.setCell(kKindColumn, row, std::string(KindName(form.kind)));
    if (buttons) {
        grid.setCell(kLitColumn, row, std::to_string(form.lit));
        grid.setCell(kUnlitColumn, row, std::to_string(form.unlit));
    }
    grid.setCell(NameColumn(grid), row, form.name);
}

}  // namespace

DeviceEditor::DeviceEditor(Core& core) : core_(core) {
    ResetGrid(StringGrid1);
    ResetGrid(StringGrid2);
}

// The Half holds references into this editor and core_, so writing through a copy changes the
// originals.
DeviceEditor::Half DeviceEditor::half(DeviceGrid which) {
    LearnFields& learn = core_.learn;
    if (which == DeviceGrid::Buttons) {
        return {StringGrid1,
                next_button_id,
                lbl_add_button_id,
                learn.txt_add_btn_byte1,
                learn.txt_add_btn_byte2,
                learn.checkbox_button_auto,
                core_.device.buttons,
                "buttons",
                true};
    }
    return {StringGrid2,
            next_fader_id,
            lbl_add_fader_id,
            learn.txt_add_fader_byte1,
            learn.txt_add_fader_byte2,
            learn.checkbox_fader_auto,
            core_.device.faders,
            "faders",
            false};
}

void DeviceEditor::AddEntry(DeviceGrid which) {
    Half h = half(which);
    // The table has 128 slots; a count never passes 129.
    if (h.next_id > kControlCount) {
        core_.messages->ShowInfo("The list is full: at most " + std::to_string(kControlCount) +
                                 " " + h.plural + " can be defined.");
        return;
    }
    // The new row's index equals its ID, so IDs stay 1..n in row order after each add.
    const int row = h.next_id;
    h.grid.setRowCount(row + 1);
    h.grid.setCell(0, row, std::to_string(row));
    // The byte texts are copied unchecked; ApplyDeviceEdits turns them into numbers at OK.
    h.grid.setCell(1, row, h.byte1);
    h.grid.setCell(2, row, h.byte2);
    const LearnFields& learn = core_.learn;
    h.grid.setCell(kKindColumn, row,
                   std::string(KindName(h.buttons ? learn.add_btn_kind : learn.add_fader_kind)));
    if (h.buttons) {
        h.grid.setCell(kLitColumn, row, learn.txt_add_btn_lit);
        h.grid.setCell(kUnlitColumn, row, learn.txt_add_btn_unlit);
    }
    ++h.next_id;
    h.label = std::to_string(h.next_id);
    // The notice comes before the auto-increase, so the new row shows even when the increase below
    // fails.
    core_.notices.notify(Changed::DeviceEditor);
    if (h.auto_increase) {
        // The entry stays added even when the field does not hold a number.
        const auto value = ParseInt(h.byte2);
        if (!value) {
            core_.messages->ShowError(ConversionError(h.byte2).what());
            return;
        }
        // Byte 2 steps by one for the next control the operator adds, e.g. "36" becomes "37".
        h.byte2 = std::to_string(static_cast<std::int64_t>(*value) + 1);
        core_.notices.notify(Changed::LearnFields);
    }
}

// Only the grid and next ID are reset; the live block keeps its entries until OK applies the grid.
void DeviceEditor::ClearList(DeviceGrid which) {
    Half h = half(which);
    ResetGrid(h.grid);
    h.next_id = 1;
    h.label = "1";
    core_.notices.notify(Changed::DeviceEditor);
}

void DeviceEditor::Button1Click() {
    AddEntry(DeviceGrid::Buttons);
}
void DeviceEditor::Button2Click() {
    ClearList(DeviceGrid::Buttons);
}
void DeviceEditor::Button3Click() {
    AddEntry(DeviceGrid::Faders);
}
void DeviceEditor::Button4Click() {
    ClearList(DeviceGrid::Faders);
}

void DeviceEditor::ApplyDeviceEdits() {
    // The notice is sent from a destructor so it also goes out when a cell throws, because the
    // count and the earlier slots have already been written by then.
    struct NotifyOnExit {
        Core& core;
        ~NotifyOnExit() { core.notices.notify(Changed::DeviceDefinition); }
    } notify{core_};
    for (DeviceGrid which : {DeviceGrid::Buttons, DeviceGrid::Faders}) {
        Half h = half(which);
        // The count is stored before any row is parsed, so a refusal leaves the new count with
        // partly written slots.
        h.block.count = h.next_id;
        // Row r fills slot r-1, so row order, not the ID cell, decides which slot an entry takes.
        for (int r = 1; r <= h.next_id - 1; ++r) {
            TControlDef& def = h.block.slot[r - 1];
            // Status comes from the "Byte 1" column and data1 from "Byte 2"; no range check is
            // made here.
            def.status = StrToInt(h.grid.cell(1, r));
            def.data1 = StrToInt(h.grid.cell(2, r));
            def.reserved[0] = 0;  // the length byte of the unused text field
            ControlForm form;
            form.kind = KindCell(h.grid.cell(kKindColumn, r), h.buttons);
            if (h.buttons) {
                // An empty Lit cell gives 127 and an empty Unlit cell gives 0.
                form.lit = LightValue(h.grid.cell(kLitColumn, r), 127);
                form.unlit = LightValue(h.grid.cell(kUnlitColumn, r), 0);
            }
            form.name = h.grid.cell(NameColumn(h.grid), r);  // cut to its bytes when written
            WriteControlForm(def, form);
        }
    }
}

bool DeviceEditor::LoadDeviceFile(const std::string& path) {
    // A missing file gets its own box and a false result instead of an exception.
    if (!platform::FileExists(path)) {
        core_.messages->ShowErrorBox("Could not find Device Filename", "Device Error");
        return false;
    }
    // Only the first kDeviceFileSize bytes matter; a shorter image is refused in LoadDeviceImage.
    LoadDeviceImage(platform::ReadFilePrefix(path, kDeviceFileSize), path);
    return true;
}

void DeviceEditor::LoadDeviceImage(std::span<const std::uint8_t> image, const std::string& source) {
    // first<kDeviceFileSize>() needs at least that many bytes, so the size is checked first.
    if (image.size() < kDeviceFileSize) throw TessaroError("Stream read error");
    // ParseDeviceImage throws on a bad count before core_.device is assigned, so a refused image
    // changes nothing.
    core_.device = ParseDeviceImage(image.first<kDeviceFileSize>(), source);

    for (DeviceGrid which : {DeviceGrid::Buttons, DeviceGrid::Faders}) {
        Half h = half(which);
        ResetGrid(h.grid);
        const int count = h.block.count;
        if (count > 0) {
            h.next_id = count;
            // A count of 3 gives the header plus rows 1 and 2 and a next ID of 3; a count of 1
            // leaves only the header row.
            h.grid.setRowCount(count);
            for (int r = 1; r <= count - 1; ++r) {
                const TControlDef& def = h.block.slot[r - 1];
                h.grid.setCell(0, r, std::to_string(r));
                h.grid.setCell(1, r, std::to_string(def.status));
                h.grid.setCell(2, r, std::to_string(def.data1));
                ShowForm(h.grid, r, ReadControlForm(def), h.buttons);
            }
        } else {
            // No entries: the next one is 1, whatever the grid held before.
            h.next_id = 1;
        }
        h.label = std::to_string(h.next_id);
    }
    core_.notices.notify(Changed::DeviceDefinition);
    core_.notices.notify(Changed::DeviceEditor);
}

void DeviceEditor::SaveDeviceFile(const std::string& path) const {
    // The qualified name calls the free function of device_file.h, not this member.
    tessaro::SaveDeviceFile(core_.device, path);
}

// False keeps the window open after the message has been shown.
bool DeviceEditor::BitBtn1Click() {
    try {
        ApplyDeviceEdits();
        return true;
    } catch (const TessaroError& e) {
        core_.messages->ShowError(e.what());
        return false;
    }
}

void DeviceEditor::BitBtn3Click(const std::string& path) {
    try {
        LoadDeviceFile(path);
    } catch (const TessaroError& e) {
        core_.messages->ShowError(e.what());
        return;
    }
    // Reached only when LoadDeviceFile did not throw.
    Remember(path);
}

void DeviceEditor::BitBtn4Click(const std::string& path) {
    try {
        ApplyDeviceEdits();
        SaveDeviceFile(path);
    } catch (const TessaroError& e) {
        core_.messages->ShowError(e.what());
        return;
    }
    Remember(path);
}

void DeviceEditor::Remember(const std::string& path) {
    // The path is shortened by Utf8Prefix to kSettingsPathLimit before it is stored.
    core_.settings.last_device = Utf8Prefix(path, kSettingsPathLimit);
    core_.notices.notify(Changed::Settings);
    // save_settings may be left empty, and then the settings are not written.
    if (save_settings) save_settings();
}

void DeviceEditor::ImportControls(const ProfileImport& profile) {
    // A copy, so controls that find no free row can be added to the same list.
    std::vector<std::string> left_out = profile.unusable;
    for (const ImportedControl& control : profile.controls) {
        Half h = half(control.button ? DeviceGrid::Buttons : DeviceGrid::Faders);
        // The limit is per grid, so a full button grid still lets faders in.
        if (h.next_id > kControlCount) {
            left_out.push_back("\"" + control.form.name + "\": no free row among the " +
                               std::to_string(kControlCount) + " " + h.plural);
            continue;
        }
        const int row = h.next_id;
        h.grid.setRowCount(row + 1);
        h.grid.setCell(0, row, std::to_string(row));
        h.grid.setCell(1, row, std::to_string(control.status));
        h.grid.setCell(2, row, std::to_string(control.data1));
        ShowForm(h.grid, row, control.form, h.buttons);
        ++h.next_id;
        h.label = std::to_string(h.next_id);
    }
    // One notice after the loop, even when nothing was added.
    core_.notices.notify(Changed::DeviceEditor);
    if (left_out.empty()) return;
    std::string text = "These channels of the profile cannot be used and were left out:";
    for (const std::string& line : left_out) text += "\n" + line;
    core_.messages->ShowInfo(text);
}

void DeviceEditor::EditCell(DeviceGrid which, int col, int row, std::string text) {
    // Column 0 (the ID) and row 0 (the header) are refused; any other cell takes the text as it
    // is.
    if (col < 1 || row < 1) return;
    grid(which).setCell(col, row, std::move(text));
    core_.notices.notify(Changed::DeviceEditor);
}

void DeviceEditor::MoveRow(DeviceGrid which, int from, int to) {
    // The header row cannot be moved; since OK reads rows by position, a move changes which slot
    // each entry fills.
    if (from < 1 || to < 1) return;
    grid(which).moveRow(from, to);
    core_.notices.notify(Changed::DeviceEditor);
}

}  // namespace tessaro
