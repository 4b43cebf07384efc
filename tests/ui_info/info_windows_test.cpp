/*
 * Checks the about and version-information windows under an offscreen Qt platform. The about
 * window must show its picture at a fixed size and its version label, and hand its two link
 * labels' targets to a recording shell opener. Its close button must hide it. The version window's
 * memo must list the release headers newest first, each followed by a date line and an entry line.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/shell/shell_open.h"
#include "ui/about.h"
#include "ui/maker_links.h"
#include "ui/version_info.h"

namespace tessaro {
namespace {

TEST(AboutWindow, ShowsThePictureAndOpensTheLinks) {
    // The recording opener keeps each target it is given in `opened`, so the test can compare the
    // clicked links without launching anything.
    platform::RecordingShellOpen shell;
    Tfrm_about about(shell);
    about.show();
    auto* picture = about.findChild<QLabel*>("Image1");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(555, 506));
    EXPECT_EQ(about.findChild<QLabel*>("Label3")->text(), "Version : 2.1");
    QTest::mouseClick(about.findChild<QLabel*>("Label1"), Qt::LeftButton);
    QTest::mouseClick(about.findChild<QLabel*>("Label4"), Qt::LeftButton);
    // The expected order follows the click order: Label1 gives the mail target, then Label4 gives
    // the web target.
    EXPECT_EQ(shell.opened, (std::vector<std::string>{maker::kMailTarget, maker::kWebTarget}));
    QTest::mouseClick(about.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

TEST(VersionWindow, ListsTheReleasesNewestFirstInTheirLayout) {
    Tfrm_version_info window;
    const QStringList lines = window.findChild<QPlainTextEdit*>("Memo1")->toPlainText().split('\n');
    QStringList headers;
    for (int i = 0; i < lines.size(); ++i) {
        // Only header lines start with this prefix; any other line is skipped.
        if (!lines[i].startsWith("----- ----- V")) continue;
        headers << lines[i];
        // Guards the two look-ahead reads below, so that a header among the last two lines fails
        // instead of reading past the end.
        ASSERT_LT(i + 2, lines.size());
        EXPECT_TRUE(lines[i + 1].startsWith("Date: ")) << lines[i + 1].toStdString();
        EXPECT_TRUE(lines[i + 2].startsWith("- ")) << lines[i + 2].toStdString();
    }
    EXPECT_EQ(headers,
              (QStringList{"----- ----- V2.1 ----- -----", "----- ----- V2.0 built 6 ----- -----",
                           "----- ----- V2.0 built 5 ----- -----",
                           "----- ----- V2.0 built 4 ----- -----"}));
    EXPECT_TRUE(lines.contains("Date: 11.June.2009"));
    EXPECT_TRUE(lines.contains("Date: 27.March.2008"));
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    // The variable must be set before QApplication is constructed, because the platform plugin is
    // chosen then; this lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
