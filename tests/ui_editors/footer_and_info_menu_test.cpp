/*
 * Checks the main footer's two links and the Info menu. The footer opens its links through a
 * recording shell double that keeps each opened target in order. The menu helper gets one callback
 * per entry, and the test triggers the entries to see which callback each one runs.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "tests/ui_editors/ui_fixture.h"
#include "ui/info_menu.h"
#include "ui/main_footer.h"
#include "ui/maker_links.h"

namespace tessaro {
namespace {

using testing::Find;

TEST(MainFooter, TheLinksOpenTheMakersMailAndUpdatePage) {
    platform::RecordingShellOpen shell;
    MainFooter footer(shell);
    footer.show();
    // The mail link and then the update link are each opened once, in click order, and the build
    // number is in both.
    QTest::mouseClick(Find<QLabel>(&footer, "lbl_mail"), Qt::LeftButton);
    QTest::mouseClick(Find<QLabel>(&footer, "lbl_web"), Qt::LeftButton);
    EXPECT_EQ(shell.opened,
              (std::vector<std::string>{"mailto:tessaro@example.org?subject=Tessaro V2.1 build 7",
                                        "https://tessaro.example.org/update?bv=7"}));
}

TEST(InfoMenu, VersionInfoAndAboutOpenTheirWindows) {
    QMenuBar bar;
    std::vector<std::string> opened;
    // The menu holds three entries with a separator in the middle. They are triggered in reverse
    // order to show that each entry runs its own callback and not the other's.
    QMenu* menu = AddInfoMenu(
        &bar, [&] { opened.push_back("version"); }, [&] { opened.push_back("about"); });
    EXPECT_EQ(menu->title(), "Info");
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Version Info");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "About");
    actions[2]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(opened, (std::vector<std::string>{"about", "version"}));
}

}  // namespace
}  // namespace tessaro
