#pragma once
// A label shown as a link (blue, underlined, hand cursor) that reports a click.

#include <QLabel>

namespace tessaro {

class LinkLabel : public QLabel {
    Q_OBJECT
  public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

  Q_SIGNALS:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tessaro
