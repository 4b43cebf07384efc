/*
 * Read-only line edit that turns drag and double-click events into two plain signals. Enter, move
 * and drop all ask AcceptsActionDrag with the same data and source, so a drag shown as accepted
 * while hovering is also accepted on release. The drop action is always a copy.
 */
#include "ui/action_drop_field.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

#include "ui/action_drag.h"

namespace tessaro {

ActionDropField::ActionDropField(const QString& object_name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(object_name);
    setReadOnly(true);
    setAcceptDrops(true);
}

void ActionDropField::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsActionDrag(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ActionDropField::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptsActionDrag(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ActionDropField::dropEvent(QDropEvent* event) {
    if (!AcceptsActionDrag(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT dropped();
}

// The base double-click handling is not called, so the field selects no word; it only accepts the
// event and signals.
void ActionDropField::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT doubleClicked();
}

}  // namespace tessaro
