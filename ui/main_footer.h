#pragma once
// The main window's footer: the credit line, the maker's mail address and update page as
// links that the desktop opens.

#include <QWidget>

#include "platform/shell/shell_open.h"

namespace tessaro {

class LinkLabel;

class MainFooter : public QWidget {
    Q_OBJECT
  public:
    explicit MainFooter(platform::ShellOpen& shell, QWidget* parent = nullptr);

    void lbl_mailClick();
    void lbl_webClick();

  private:
    platform::ShellOpen& shell_;
    LinkLabel* lbl_mail_;
    LinkLabel* lbl_web_;
};

}  // namespace tessaro
