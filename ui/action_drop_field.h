#pragma once
// A read-only action field of the editors: shows an action's caption, takes actions
// dropped from the command list windows and clears on a double-click. What a drop or a
// clear does is the core's business; the field only reports them.

#include <QLineEdit>

namespace tessaro {

class ActionDropField : public QLineEdit {
    Q_OBJECT
  public:
    explicit ActionDropField(const QString& object_name, QWidget* parent = nullptr);

  Q_SIGNALS:
    void dropped();
    void doubleClicked();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace tessaro
