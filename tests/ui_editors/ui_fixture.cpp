/*
 * Sends synthetic drag events and arrow clicks straight to widgets, so tests can check what a
 * target accepts without a real drag session. DragAndDrop delivers a drop only after the target
 * has taken the enter event.
 */
#include "tests/ui_editors/ui_fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTest>
#include <QToolButton>

namespace tessaro::testing {

bool DragEnter(QWidget* target, QMimeData* mime) {
    const QPoint centre = target->rect().center();
    // The event is marked ignored before it is sent, so only the target's own handler can accept
    // it.
    QDragEnterEvent enter(centre, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

bool DragAndDrop(QWidget* target, QMimeData* mime) {
    // A drop follows only when the enter was taken, as with a real drag.
    if (!DragEnter(target, mime)) return false;
    QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, mime, Qt::LeftButton,
                    Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void ClickArrow(QWidget* root, const QString& updown, bool up, int count) {
    auto* control = Find<QWidget>(root, updown);
    // Find has already added the failure, so a missing control just ends the clicks.
    if (control == nullptr) return;
    // The arrows are tool buttons named "up" and "down" inside the control. A missing arrow is
    // fatal for this helper only.
    auto* arrow = control->findChild<QToolButton*>(up ? "up" : "down");
    ASSERT_NE(arrow, nullptr);
    for (int i = 0; i < count; ++i) QTest::mouseClick(arrow, Qt::LeftButton);
}

}  // namespace tessaro::testing
