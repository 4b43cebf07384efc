#pragma once
// The main window's "Control detail" tab: the button editor and the fader editor. The
// widgets mirror the core's editor views and hand every operator input to the core's
// editor handlers; filling them from the core never runs a handler a second time.

#include <QWidget>
#include <functional>

#include "model/core.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tessaro {

class ActionDropField;
class UpDown;

class ControlDetailTab : public QWidget {
    Q_OBJECT
  public:
    explicit ControlDetailTab(Core& core, QWidget* parent = nullptr);

    // Shows what the core's editor views hold.
    void ShowButtonView();
    void ShowFaderView();

    // Handlers of the four action fields, named after their fields.
    void txt_btn_press_actionDragDrop();
    void txt_btn_press_actionDblClick();
    void txt_btn_release_actionDragDrop();
    void txt_btn_release_actionDblClick();
    void txt_fader_action_upDragDrop();
    void txt_fader_action_upDblClick();
    void txt_fader_action_downDragDrop();
    void txt_fader_action_downDblClick();

  private:
    QWidget* BuildButtonEditor();
    QWidget* BuildFaderEditor();
    // Runs a core handler and reports its error like every other operator action.
    void Run(const std::function<void()>& handler);

    Core& core_;

    QLabel* lbl_button_id_;
    UpDown* updown_btn_;
    QPushButton* btn_btn_jump_;
    QLineEdit* txt_btn_caption_;
    ActionDropField* txt_btn_press_action_;
    ActionDropField* txt_btn_release_action_;
    QCheckBox* check_btn_ignorepage_;
    QCheckBox* check_btn_glow_;
    QPushButton* btn_btn_selectcolor_;

    QLabel* lbl_fader_id_;
    UpDown* updown_fader_;
    QPushButton* btn_fader_jump_;
    QLineEdit* txt_fader_caption_;
    QSlider* TrackBar2_;
    QLabel* lbl_fader_dmxpatch_;
    UpDown* updown_fader_dmxpatch_;
    QLabel* lbl_fader_threshold_up_;
    UpDown* updown_fader_threshold_up_;
    ActionDropField* txt_fader_action_up_;
    QLabel* lbl_fader_threshold_down_;
    UpDown* updown_fader_threshold_down_;
    ActionDropField* txt_fader_action_down_;
    QCheckBox* check_fader_ignorepage_;
    QCheckBox* check_fader_ignoreflash_;
    QPushButton* Button6_;
};

}  // namespace tessaro
