#pragma once
// TForm1, the main window: menus, the top panel, the sliding tab area, the status line,
// the footer and the status panels. It mirrors the core and hands every event to the
// main window's logic (MainWindowCore).

#include <QMainWindow>
#include <QTimer>
#include <string>
#include <vector>

#include "app/main_window_core.h"
#include "platform/shell/shell_open.h"
#include "ui/frame_redraw.h"

class QLabel;
class QTabWidget;

namespace tessaro {

inline constexpr char kMainCaption[] = "Tessaro V2.1 - by the Tessaro authors";
inline constexpr int kMainWindowWidth = 780;

// The windows the main window opens; any may be missing.
struct ToolWindows {
    QWidget* deviceedit = nullptr;
    QWidget* generaloptions = nullptr;
    QWidget* internalcmd = nullptr;
    QWidget* ljcmd = nullptr;
    QWidget* dmxout = nullptr;
    QWidget* patchwizard = nullptr;
    QWidget* version_info = nullptr;
    QWidget* about = nullptr;
};

class TForm1 : public QMainWindow, public MainWindowView {
    Q_OBJECT
  public:
    // Builds the window, then runs its creation steps (FormCreate) and starts the timers.
    TForm1(MainWindowCore& app, platform::ShellOpen& shell, QWidget* parent = nullptr);

    void SetToolWindows(const ToolWindows& windows) { tools_ = windows; }

    // MainWindowView
    void ProcessPendingMessages() override;
    void SetWindowHeight(int height) override;
    void SetTabAreaTop(int top) override;

    // The tabs that other parts fill.
    QWidget* control_detail_tab() const { return tab_control_detail_; }
    QWidget* page_options_tab() const { return tab_page_options_; }
    QWidget* fader_patch_tab() const { return tab_fader_patch_; }
    // Replaces the "Fader Patch" tab's contents.
    void SetFaderPatchTab(QWidget* tab);
    // Status texts are redrawn once per display frame, whatever the number of notices.
    const FrameRedraw& status_redraw() const { return status_redraw_; }

    // "Exit": ends the program without the closing steps.
    void Exit1Click();
    void LoadTessaroFile1Click();
    void SaveTessaroFile1Click();
    void GeneralOptions1Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    void BuildTabArea(QWidget* client);
    void BuildTopPanel(QWidget* client);
    void BuildStatusLineAndFooter(QWidget* client);
    void BuildStatusPanels(QWidget* client);
    void PlaceStatusPanels();
    void BindStatusFields();
    void RefreshStatusTexts();
    void Bring(QWidget* window);

    // A status label and the core's text it shows, as last shown.
    struct StatusField {
        const std::string StatusTexts::*text;
        QLabel* label;
        std::string shown;
    };

    MainWindowCore& app_;
    platform::ShellOpen& shell_;
    ToolWindows tools_;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tab_control_detail_ = nullptr;
    QWidget* tab_page_options_ = nullptr;
    QWidget* tab_fader_patch_ = nullptr;
    QTimer tim_fx_start;
    QTimer tim_start;
    QTimer Timer1;
    QTimer tim_device_watch;
    std::vector<StatusField> status_fields_;
    std::vector<QWidget*> status_panels_;
    FrameRedraw status_redraw_{[this] { RefreshStatusTexts(); }};
    bool exiting_ = false;
};

}  // namespace tessaro
