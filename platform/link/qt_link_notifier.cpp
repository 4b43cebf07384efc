/*
 * Ties the link's event fd to a QSocketNotifier, so that Qt's loop calls ProcessPending whenever
 * the fd is readable; disabling the notifier stops those calls.
 */
#include "platform/link/qt_link_notifier.h"

#include <QSocketNotifier>

namespace tessaro::platform::link {

QtLinkNotifier::QtLinkNotifier(SocketWindowMessages& link)
    : link_(link),
      notifier_(std::make_unique<QSocketNotifier>(link.EventFd(), QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [this] { link_.ProcessPending(); });
}

QtLinkNotifier::~QtLinkNotifier() = default;

void QtLinkNotifier::setEnabled(bool enabled) {
    notifier_->setEnabled(enabled);
}

}  // namespace tessaro::platform::link
