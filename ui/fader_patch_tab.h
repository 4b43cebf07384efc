#pragma once
// The main window's "Fader Patch" tab: the patch grid (Core::patch_grid, one column per
// page, one row per defined fader), "Apply Patch" and "Show Wizard".
//
// Construction: FaderPatchTab tab(core, wizard_window); the main window places it in its
// "Fader Patch" tab. `wizard_window` (the Tfrm_patchwizard, may be null) is what "Show
// Wizard" shows. The core must outlive the tab.

#include <QWidget>

#include "model/core.h"

class QTableWidget;

namespace tessaro {

class FaderPatchTab : public QWidget {
    Q_OBJECT
  public:
    FaderPatchTab(Core& core, QWidget* wizard_window, QWidget* parent = nullptr);

  private:
    void ShowGrid();

    Core& core_;
    QTableWidget* grid_ = nullptr;
};

}  // namespace tessaro
