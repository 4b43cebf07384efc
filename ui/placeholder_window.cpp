/*
 * Creates an empty, separate 360 by 240 window with the given object name and caption.
 */
#include "ui/placeholder_window.h"

namespace tessaro {

PlaceholderWindow::PlaceholderWindow(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(name);
    setWindowTitle(caption);
    resize(360, 240);
}

}  // namespace tessaro
