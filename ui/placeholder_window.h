#pragma once
// An empty tool window standing in for one whose contents are not built yet; it has the
// real window's name and caption, so that opening it from the main window works.

#include <QWidget>

namespace tessaro {

class PlaceholderWindow : public QWidget {
    Q_OBJECT
  public:
    PlaceholderWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);
};

}  // namespace tessaro
