#pragma once
// TrackBar2, the fader editor's vertical slider. Its value runs from 0 at the top to 127
// at the bottom (value = 127 - position), so a higher fader stands higher. The groove is
// filled from the bottom up to the handle: the fill is the fader's level, full at the top.

#include <QSlider>

namespace tessaro {

class FaderSlider : public QSlider {
    Q_OBJECT
  public:
    explicit FaderSlider(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessaro
