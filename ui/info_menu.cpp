/*
 * Builds the Info menu and ties each of its two actions to the function passed for it.
 */
#include "ui/info_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tessaro {

QMenu* AddInfoMenu(QMenuBar* bar, std::function<void()> VersionInfo1Click,
                   std::function<void()> About1Click) {
    QMenu* menu = bar->addMenu("Info");
    menu->setObjectName("Info1");
    QAction* version = menu->addAction("Version Info");
    version->setObjectName("VersionInfo1");
    menu->addSeparator();
    QAction* about = menu->addAction("About");
    about->setObjectName("About1");
    // The menu is the connection's context object, so the functions, moved into the lambdas, last
    // as long as the menu.
    QObject::connect(version, &QAction::triggered, menu,
                     [show = std::move(VersionInfo1Click)] { show(); });
    QObject::connect(about, &QAction::triggered, menu, [show = std::move(About1Click)] { show(); });
    return menu;
}

}  // namespace tessaro
