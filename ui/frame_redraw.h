#pragma once
// Redraws a view at most once per display frame. The core's change notices only mark the
// view (cheap, any number per frame); the redraw runs once, at the next frame, and shows
// the texts as they are then.

#include <QObject>
#include <QTimer>
#include <functional>

namespace tessaro {

class FrameRedraw : public QObject {
  public:
    // `redraw` runs on this thread's event loop.
    explicit FrameRedraw(std::function<void()> redraw, QObject* parent = nullptr);

    // Asks for a redraw at the next frame; further marks before it change nothing.
    void Mark();
    // Redraws now if marked (e.g. before the window is first shown).
    void Flush();
    bool Marked() const { return timer_.isActive(); }
    // Redraws run so far.
    int Redraws() const { return redraws_; }

    // One display frame, from the primary screen's refresh rate (60 Hz without a screen).
    static int FrameMilliseconds();

  private:
    void Redraw();

    std::function<void()> redraw_;
    QTimer timer_;
    int redraws_ = 0;
};

}  // namespace tessaro
