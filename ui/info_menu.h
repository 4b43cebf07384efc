#pragma once
// The main window's "Info" menu: "Version Info", a separator and "About".

#include <functional>

class QMenu;
class QMenuBar;

namespace tessaro {

// Adds the menu to `bar`; the two functions show the version info and the about window.
QMenu* AddInfoMenu(QMenuBar* bar, std::function<void()> VersionInfo1Click,
                   std::function<void()> About1Click);

}  // namespace tessaro
