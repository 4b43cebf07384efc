/*
 * Passes the target text to Qt's desktop services as a URL, which open it with the desktop's
 * default handler.
 */
#include "ui/desktop_shell_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace tessaro {

void DesktopShellOpen::Open(const std::string& target) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(target)));
}

}  // namespace tessaro
