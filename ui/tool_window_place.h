#pragma once
// Where the command list windows open: beside the main window, so that the action fields
// they are dragged onto stay in sight. The right side is tried first, then the left; on a
// screen too narrow for either they stand at the screen's right edge.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tessaro {

inline constexpr int kToolWindowGap = 8;

// The top-left corner of a tool window frame of `tool` size beside `taken` (the frames
// that it must not cover), level with its top, within `screen`.
QPoint BesideMainWindow(const QRect& taken, const QSize& tool, const QRect& screen);

// Moves `tool` beside `main` on `main`'s screen, and beside `also` (an open tool window,
// may be null) when that stands beside `main`.
void PlaceBesideMainWindow(QWidget& tool, const QWidget& main, const QWidget* also);

// The least width at which a tool window's title bar shows its whole caption.
int WidthForCaption(const QWidget& window);

}  // namespace tessaro
