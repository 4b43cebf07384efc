#pragma once
// A read-only edit field of the internal command list that starts a drag by itself when
// the operator drags from it. The owner fills the core's drag record on the start.

#include <QLineEdit>
#include <QPoint>
#include <functional>

class QMimeData;

namespace tessaro {

class DragSourceEdit : public QLineEdit {
    Q_OBJECT
  public:
    DragSourceEdit(const QString& object_name, std::function<void()> on_drag_start,
                   QWidget* parent = nullptr);

    // Starts a drag: fills the drag record and returns the drag data for it.
    QMimeData* CreateDragMime();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    std::function<void()> on_drag_start_;
    QPoint press_pos_;
    bool pressed_ = false;
};

}  // namespace tessaro
