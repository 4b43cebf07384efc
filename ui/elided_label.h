#pragma once
// A status field whose text may be longer than its place: it is cut with "..." where it
// must be, and then its tooltip shows the whole text. It asks its layout for no width of
// its own and one line's height whatever its text, so a long text never pushes its
// neighbours aside.

#include <QLabel>

namespace tessaro {

class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Whether the whole text does not fit the label's width now.
    bool elided() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace tessaro
