/*
 * Emits clicked on a left-button release inside the label, so pressing and then leaving the label
 * before the release does nothing.
 */
#include "ui/link_label.h"

#include <QMouseEvent>

namespace tessaro {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setStyleSheet("color: blue; text-decoration: underline;");
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace tessaro
