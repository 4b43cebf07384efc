#include "ui/tool_window_place.h"

#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tessaro {
namespace {
// Room that a title bar gives its icon and its buttons besides the caption.
constexpr int kTitleBarButtons = 96;
}  // namespace

QPoint BesideMainWindow(const QRect& taken, const QSize& tool, const QRect& screen) {
    int x = taken.right() + 1 + kToolWindowGap;
    if (x + tool.width() > screen.right() + 1) {
        const int left = taken.left() - kToolWindowGap - tool.width();
        x = left >= screen.left() ? left : screen.right() + 1 - tool.width();
    }
    const int y = std::clamp(taken.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - tool.height()));
    return {std::max(x, screen.left()), y};
}

void PlaceBesideMainWindow(QWidget& tool, const QWidget& main, const QWidget* also) {
    if (!tool.testAttribute(Qt::WA_Resized)) tool.adjustSize();
    // The frame's margins are known once the window has been shown; before, the inside counts.
    const QSize margins = tool.frameGeometry().size() - tool.geometry().size();
    const QScreen* screen = main.screen();
    const QRect area =
        screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    QRect taken = main.frameGeometry();
    if (also != nullptr && also->frameGeometry().top() < taken.bottom() &&
        also->frameGeometry().bottom() > taken.top()) {
        taken = taken.united(also->frameGeometry());
    }
    tool.move(BesideMainWindow(taken, tool.size() + margins, area));
}

int WidthForCaption(const QWidget& window) {
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarButtons;
}

}  // namespace tessaro
