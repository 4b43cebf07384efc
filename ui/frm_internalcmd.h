#pragma once
// "Internal commandlist": the page commands to drag onto the action fields. A tool window
// that lives for the whole run; closing only hides it.

#include <QWidget>

#include "dispatch/drag_drop.h"
#include "model/core.h"

class QPushButton;

namespace tessaro {

class DragSourceEdit;
class UpDown;

class Tfrm_internalcmd : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrm_internalcmd(Core& core, QWidget* parent = nullptr);

    void UpDown_pageClick(int delta);
    void txt_pageStartDrag();
    void Edit1StartDrag();
    void Edit2StartDrag();

  private:
    Core& core_;
    PageSwitch page_switch_;
    DragSourceEdit* txt_page_;
    UpDown* UpDown_page_;
    DragSourceEdit* Edit1_;
    DragSourceEdit* Edit2_;
    QPushButton* BitBtn1_;
};

}  // namespace tessaro
