#pragma once
// An up/down arrow pair. It keeps no position of its own: each click is one step of the
// value it stands beside, and the owner decides whether the step is taken.

#include <QWidget>

class QToolButton;

namespace tessaro {

class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(const QString& object_name, QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

  Q_SIGNALS:
    void upClicked();
    void downClicked();

  private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace tessaro
