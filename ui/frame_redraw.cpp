/*
 * Coalesces any number of Mark calls into one single-shot timer; its expiry, or an earlier Flush,
 * runs the redraw once and counts it.
 */
#include "ui/frame_redraw.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace tessaro {

FrameRedraw::FrameRedraw(std::function<void()> redraw, QObject* parent)
    : QObject(parent), redraw_(std::move(redraw)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(FrameMilliseconds());
    connect(&timer_, &QTimer::timeout, this, [this] { Redraw(); });
}

void FrameRedraw::Mark() {
    if (!timer_.isActive()) timer_.start();
}

void FrameRedraw::Flush() {
    if (!timer_.isActive()) return;
    timer_.stop();
    Redraw();
}

void FrameRedraw::Redraw() {
    ++redraws_;
    redraw_();
}

int FrameRedraw::FrameMilliseconds() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hertz = screen != nullptr ? screen->refreshRate() : 0.0;
    // The negated test also catches NaN. At 144 Hz: 1000/144 = 6.94, rounded to 7 ms, which lies
    // inside the 4 to 100 range.
    if (!(hertz >= 10.0)) return 16;
    return std::clamp(static_cast<int>(std::lround(1000.0 / hertz)), 4, 100);
}

}  // namespace tessaro
