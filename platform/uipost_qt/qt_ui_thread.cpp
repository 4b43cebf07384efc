#include "platform/uipost_qt/qt_ui_thread.h"

#include <QMetaObject>
#include <QObject>

namespace tessaro::platform {

namespace {

class QtTarget : public PostTarget {
  public:
    explicit QtTarget(UiThread::Handler handler) : handler_(std::move(handler)) {}
    void Post(std::uint32_t msg, std::uintptr_t param) noexcept override {
        QMetaObject::invokeMethod(
            &object_, [this, msg, param] { handler_(msg, param); }, Qt::QueuedConnection);
    }

  private:
    UiThread::Handler handler_;
    QObject object_;  // queued calls die with it
};

}  // namespace

std::unique_ptr<PostTarget> QtUiThread::CreateTarget(Handler handler) {
    return std::make_unique<QtTarget>(std::move(handler));
}

}  // namespace tessaro::platform
