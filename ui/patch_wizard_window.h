#pragma once
// "Patch Wizard": numbers or clears a block of the patch grid's cells (text only; the patch
// changes at "Apply Patch"). A view of PatchWizard.
//
// Construction: Tfrm_patchwizard window(core, wizard); both must outlive the window. It
// starts hidden; the "Fader Patch" tab's "Show Wizard" shows it without blocking.

#include <QWidget>

#include "dmx/patch_wizard.h"
#include "model/core.h"

class QLineEdit;

namespace tessaro {

class Tfrm_patchwizard : public QWidget {
    Q_OBJECT
  public:
    Tfrm_patchwizard(Core& core, PatchWizard& wizard, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;  // FormShow

  private:
    void ShowFields();

    PatchWizard& wizard_;
    QLineEdit* edits_[6] = {};
};

}  // namespace tessaro
