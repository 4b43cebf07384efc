#include "ui/elided_label.h"

#include <QEvent>
#include <QPainter>

namespace tessaro {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

bool ElidedLabel::elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

// One line of the font, whatever the text: a new text never moves the rows around it.
QSize ElidedLabel::sizeHint() const {
    const QMargins frame = contentsMargins();
    return {0, fontMetrics().height() + frame.top() + frame.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return sizeHint();
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, static_cast<int>(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

// The tooltip is decided when it is asked for: the whole text, only while it is cut.
bool ElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) setToolTip(elided() ? text() : QString());
    return QLabel::event(event);
}

}  // namespace tessaro
