#pragma once
// "DeviceEditor": the two grids of button and fader definitions with their "Add" groups,
// OK, Cancel, Load and Save. A view of DeviceEditor (grids, next IDs) and Core::learn (the
// "Add" fields), which every received MIDI message may fill, also while this window is hidden.
//
// Construction: Tfrm_deviceedit window(core, editor); both must outlive the window. It starts
// hidden and is shown without blocking the main window (menu "Setup" -> "DeviceEditor").
// The program sets editor.save_settings so that Load and Save can write the settings file.

#include <QString>
#include <QWidget>
#include <functional>

#include "device/device_editor.h"
#include "model/core.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace tessaro {

class Tfrm_deviceedit : public QWidget {
    Q_OBJECT
  public:
    Tfrm_deviceedit(Core& core, DeviceEditor& editor, QWidget* parent = nullptr);

    // Asks the operator for a device file; an empty text when the dialog was cancelled.
    // Replaceable, e.g. by tests, which cannot answer a dialog.
    std::function<QString(bool save)> choose_file;
    // Asks for a QLC+ input profile (menu "File" -> "Import QLC+ profile..."), in the folder
    // where QLC+ keeps its profiles when there is one; empty when cancelled. Replaceable.
    std::function<QString()> choose_profile;

  private:
    struct Half {
        DeviceGrid which;
        QTableWidget* grid = nullptr;
        QLabel* id = nullptr;
        QLineEdit* byte1 = nullptr;
        QLineEdit* byte2 = nullptr;
        QCheckBox* autoinc = nullptr;
        QCheckBox* learn = nullptr;
        QComboBox* kind = nullptr;
        QLineEdit* lit = nullptr;    // buttons only
        QLineEdit* unlit = nullptr;  // buttons only
    };
    QWidget* BuildHalf(Half& half, const QString& title, const QString& group,
                       const QString& id_caption, const QString& suffix);
    void ShowGrids();
    void ShowLearnFields();
    void Load();
    void Save();
    void ImportProfile();

    Core& core_;
    DeviceEditor& editor_;
    Half buttons_{DeviceGrid::Buttons};
    Half faders_{DeviceGrid::Faders};
};

// The open or save dialog for device files, "Tessaro Device (*.tsd)"; a name typed without
// an extension gets ".tsd".
QString ChooseDeviceFile(QWidget* parent, bool save);
// The open dialog for QLC+ input profiles, "QLC+ Input Profile (*.qxi)".
QString ChooseQlcProfile(QWidget* parent);

}  // namespace tessaro
