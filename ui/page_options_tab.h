#pragma once
// The main window's "Page options" tab: the 16 page label fields and "Active page" with
// its arrows.

#include <QWidget>
#include <array>

#include "model/core.h"
#include "ui/frame_redraw.h"

class QLabel;
class QLineEdit;

namespace tessaro {

class UpDown;

class PageOptionsTab : public QWidget {
    Q_OBJECT
  public:
    explicit PageOptionsTab(Core& core, QWidget* parent = nullptr);

    // Shows the core's label fields and the "Active page" text.
    void ShowPageLabels();
    void ShowActivePage();

  private:
    void Run(const std::function<void()>& handler);

    Core& core_;
    std::array<QLineEdit*, kPageCount> txt_page_label_{};
    QLabel* Label13_;
    UpDown* UpDown1_;
    FrameRedraw active_page_redraw_{[this] { ShowActivePage(); }};
};

}  // namespace tessaro
