#pragma once
// "DMX Output -> LJ DMX in": the 512 stored DMX-in levels, 16 channels a row, redrawn every
// 200 ms while the window shows.
//
// Construction: Tfrm_dmxout window(core); the core must outlive the window. It starts
// hidden; the main window's "DMX output" button shows it without blocking.

#include <QWidget>

#include "model/core.h"

class QTableWidget;
class QTimer;

namespace tessaro {

class Tfrm_dmxout : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrm_dmxout(Core& core, QWidget* parent = nullptr);

    void Timer1Timer();  // copies the levels into the grid

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    Core& core_;
    QTableWidget* grid_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace tessaro
