#pragma once
// "About": the picture, the version and the maker's mail and web links.

#include <QWidget>

#include "platform/shell/shell_open.h"

namespace tessaro {

class Tfrm_about : public QWidget {
    Q_OBJECT
  public:
    // `shell` opens the links; it must outlive the window.
    Tfrm_about(platform::ShellOpen& shell, QWidget* parent = nullptr);
};

}  // namespace tessaro
