#include <QApplication>
#include <QSocketNotifier>

#include "platform/link/qt_link_notifier.h"
#include "tools/ljsim/sim_run.h"
#include "tools/ljsim/sim_window.h"

namespace tessaro::ljsim {

bool RunWithWindow(SimContext& context, int argc, char** argv) {
    QApplication app(argc, argv);
    SimWindow window(context.stand_in);
    platform::link::QtLinkNotifier link_notifier(context.link);
    QSocketNotifier signal_notifier(context.signals.fd(), QSocketNotifier::Read);
    QObject::connect(&signal_notifier, &QSocketNotifier::activated, [&] {
        context.signals.Drain();
        if (context.signals.terminate) app.quit();
    });
    context.stand_in.changed = [&] { window.Refresh(); };
    window.Show();
    app.exec();
    // Cleared before the window goes out of scope, so a message handled later cannot call Refresh
    // on a destroyed window.
    context.stand_in.changed = nullptr;
    return true;
}

}  // namespace tessaro::ljsim
