/*
 * Makes a read-only line edit that starts an action drag itself. A left press followed by a move
 * of at least the platform's start-drag distance runs the on_drag_start callback, then runs
 * RunActionDrag with a mime built for DragSourceKind::EditField.
 */
#include "ui/drag_source_edit.h"

#include <QApplication>
#include <QMouseEvent>

#include "ui/action_drag.h"

namespace tessaro {

DragSourceEdit::DragSourceEdit(const QString& object_name, std::function<void()> on_drag_start,
                               QWidget* parent)
    : QLineEdit(parent), on_drag_start_(std::move(on_drag_start)) {
    setObjectName(object_name);
    setReadOnly(true);
    setDragEnabled(false);  // the field's own text drag would carry no action
}

QMimeData* DragSourceEdit::CreateDragMime() {
    on_drag_start_();
    return MakeActionMime(DragSourceKind::EditField);
}

void DragSourceEdit::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a drag; any other button clears pressed_, so a later move starts
    // nothing.
    pressed_ = event->button() == Qt::LeftButton;
    press_pos_ = event->position().toPoint();
    QLineEdit::mousePressEvent(event);
}

void DragSourceEdit::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - press_pos_).manhattanLength() >=
            QApplication::startDragDistance()) {
        // Cleared before the drag runs, so one press starts at most one drag, and moves after it
        // go back to the line edit.
        pressed_ = false;
        RunActionDrag(this, CreateDragMime());
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

}  // namespace tessaro
