#pragma once
// The application object: an error that escapes any event handler reaches the general
// error report, and the program runs on.

#include <QApplication>

#include "model/services.h"

namespace tessaro {

inline constexpr char kApplicationTitle[] = "Tessaro V2";

class TessaroApplication : public QApplication {
  public:
    TessaroApplication(int& argc, char** argv);
    void SetErrorReport(OperatorMessages* messages) { messages_ = messages; }
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    OperatorMessages* messages_ = nullptr;
};

}  // namespace tessaro
