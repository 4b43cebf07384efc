#include "ui/fader_slider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace tessaro {
namespace {
constexpr int kChannelWidth = 6;
}

FaderSlider::FaderSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    setRange(0, 127);
    setInvertedAppearance(true);  // value 0 at the top
    setInvertedControls(true);    // the up key and the wheel move the handle up
}

// The styles fill a groove from the slider's minimum, which is our top (full level); the
// channel and its fill are drawn here, the handle by the style.
void FaderSlider::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);

    const QRect channel(groove.center().x() - kChannelWidth / 2, groove.top(), kChannelWidth,
                        groove.height());
    painter.fillRect(channel, palette().color(QPalette::Base));
    const QRect level(channel.left(), handle.center().y(), channel.width(),
                      channel.bottom() - handle.center().y() + 1);
    painter.fillRect(level, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                            QPalette::Highlight));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(channel.adjusted(0, 0, -1, -1));

    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

}  // namespace tessaro
