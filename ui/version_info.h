#pragma once
// "Version Infos": the release history, read-only, and Close.

#include <QWidget>

namespace tessaro {

class Tfrm_version_info : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrm_version_info(QWidget* parent = nullptr);
};

}  // namespace tessaro
