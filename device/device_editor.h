#pragma once
// The device editor as the core sees it: both grids as text cells, the next IDs and their
// labels, and what each button of the window does. The "Add" fields and their check boxes
// live in Core::learn, because every received MIDI message may fill them.
//
// The window (ui/) mirrors this object and calls its handlers; it listens to
// Changed::DeviceEditor (grids, next IDs), Changed::LearnFields and Changed::DeviceDefinition.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "device/profile_import.h"
#include "model/control_kind.h"
#include "model/core.h"
#include "model/text_grid.h"

namespace tessaro {

enum class DeviceGrid { Buttons, Faders };

// Columns beyond "ID", "Byte 1", "Byte 2": the kind, a button's light values, a name.
inline constexpr int kKindColumn = 3;
inline constexpr int kLitColumn = 4;
inline constexpr int kUnlitColumn = 5;
inline constexpr int kButtonGridColumns = 7;  // ... "Kind", "Lit", "Unlit", "Name"
inline constexpr int kFaderGridColumns = 5;   // ... "Kind", "Name"

class DeviceEditor {
  public:
    // FormCreate: header texts in both grids, one empty data row each, next IDs 1.
    explicit DeviceEditor(Core& core);

    TextGrid StringGrid1{kButtonGridColumns, 2};  // buttons: "ID", "Byte 1", "Byte 2", ...
    TextGrid StringGrid2{kFaderGridColumns, 2};   // faders
    int next_button_id = 1;
    int next_fader_id = 1;
    std::string lbl_add_button_id = "1";
    std::string lbl_add_fader_id = "1";

    // Writes the whole settings file; the program sets it. Runs after a chosen device file
    // has been remembered in Settings::last_device.
    std::function<void()> save_settings;

    void Button1Click();  // "Add Button"
    void Button2Click();  // "Clear List" of the buttons
    void Button3Click();  // "Add Fader"
    void Button4Click();  // "Clear List" of the faders
    // OK: applies both grids. False when a cell stopped the apply (the message has been
    // shown); the window then stays open.
    bool BitBtn1Click();
    // "Load" and "Save" with the path the file dialog gave; a cancelled dialog calls neither.
    // Errors are shown to the operator; the path is remembered unless reading or writing failed.
    void BitBtn3Click(const std::string& path);
    void BitBtn4Click(const std::string& path);

    // Copies both grids into the live definition. A cell that is not an integer raises
    // ConversionError; the counts and the entries before that cell are then in effect.
    void ApplyDeviceEdits();
    // Loads a device file into the live definition and the grids. No such file: the
    // "Device Error" box is shown and false returned, nothing changes. A short file raises
    // TessaroError "Stream read error"; a count outside 0..129 raises TessaroError; in both
    // cases nothing changes.
    bool LoadDeviceFile(const std::string& path);
    // The part of LoadDeviceFile after the read: both blocks of a file image into the live
    // definition and the grids. `source` names the image in a refusal.
    void LoadDeviceImage(std::span<const std::uint8_t> image, const std::string& source);
    // Writes the live definition; raises TessaroError when the file cannot be written.
    void SaveDeviceFile(const std::string& path) const;

    // Appends the controls of an imported profile to the grids, in its order (the live
    // definition changes at OK, as for any edit); the channels left out, and the controls
    // that found no free row, are listed to the operator in one message.
    void ImportControls(const ProfileImport& profile);

    // Operator edits of the grids: only "Byte 1"/"Byte 2" cells of data rows take text;
    // data rows can be moved (the ID column is only a label).
    void EditCell(DeviceGrid grid, int col, int row, std::string text);
    void MoveRow(DeviceGrid grid, int from, int to);
    TextGrid& grid(DeviceGrid which) {
        return which == DeviceGrid::Buttons ? StringGrid1 : StringGrid2;
    }

  private:
    struct Half;
    Half half(DeviceGrid which);
    void AddEntry(DeviceGrid which);
    void ClearList(DeviceGrid which);
    void Remember(const std::string& path);

    Core& core_;
};

}  // namespace tessaro
