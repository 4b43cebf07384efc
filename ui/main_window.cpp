#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <algorithm>
#include <exception>
#include <numeric>
#include <tuple>
#include <vector>

#include "ui/control_detail_tab.h"
#include "ui/elided_label.h"
#include "ui/info_menu.h"
#include "ui/main_footer.h"
#include "ui/page_options_tab.h"
#include "ui/show_file_dialog.h"
#include "ui/tool_window_place.h"

namespace tessaro {
namespace {

constexpr int kTabAreaLeft = 8;
constexpr int kTabAreaHeight = 378;
constexpr int kRowHeight = 16;

QLabel* Text(QWidget* parent, const QString& text, int x, int y, int w,
             const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, kRowHeight);
    if (name != nullptr) label->setObjectName(name);
    return label;
}

// A tab's contents keep their natural size; a tab taller than the window's fixed tab area
// scrolls rather than being squeezed.
QScrollArea* Scrolled(QWidget* contents) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    return area;
}

// The operator may type a name without the extension.
QString WithShowExtension(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + ".tss" : path;
}

}  // namespace

TForm1::TForm1(MainWindowCore& app, platform::ShellOpen& shell, QWidget* parent)
    : QMainWindow(parent), app_(app), shell_(shell) {
    setObjectName("TForm1");
    setWindowTitle(kMainCaption);
    setAttribute(Qt::WA_QuitOnClose, true);
    BuildMenus();
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    BuildTabArea(client);  // first, so that it slides in beneath the top panel
    BuildTopPanel(client);
    BuildStatusLineAndFooter(client);
    BuildStatusPanels(client);
    // The menu bar's height is known for sure once the window is laid out on its screen.
    client->installEventFilter(this);
    setFixedSize(kMainWindowWidth, kHeightWithoutStatus);

    BindStatusFields();

    // The views mirror the core: a notice only marks the texts, which are redrawn at the
    // next display frame; a notice after this window is gone is ignored.
    app_.core().notices.subscribe([self = QPointer<TForm1>(this)](Changed what) {
        if (self && what == Changed::StatusTexts) self->status_redraw_.Mark();
    });

    app_.SetView(this);
    app_.FormCreate();
    RefreshStatusTexts();

    tim_fx_start.setInterval(15);
    connect(&tim_fx_start, &QTimer::timeout, this, [this] {
        if (!app_.SlideTick()) tim_fx_start.stop();
    });
    tim_start.setInterval(1000);
    tim_start.setSingleShot(true);
    connect(&tim_start, &QTimer::timeout, this,
            [this] { app_.Guarded([this] { app_.StartTimerTick(); }); });
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this,
            [this] { app_.Guarded([this] { app_.LjTimerTick(); }); });
    tim_device_watch.setInterval(kDeviceWatchInterval);
    connect(&tim_device_watch, &QTimer::timeout, this,
            [this] { app_.Guarded([this] { app_.DeviceWatchTick(); }); });
    tim_fx_start.start();
    tim_start.start();
    Timer1.start();
    tim_device_watch.start();
}

void TForm1::BuildMenus() {
    QMenu* application = menuBar()->addMenu("Application");
    application->setObjectName("Application1");
    QAction* create = application->addAction("New Tessaro file");
    create->setObjectName("NewTessarofile1");
    create->setEnabled(false);
    QAction* load =
        application->addAction("Load Tessaro file", this, &TForm1::LoadTessaroFile1Click);
    load->setObjectName("LoadTessarofile1");
    QAction* save =
        application->addAction("Save Tessaro file", this, &TForm1::SaveTessaroFile1Click);
    save->setObjectName("SaveTessarofile1");
    application->addSeparator();
    application->addAction("Exit", this, &TForm1::Exit1Click)->setObjectName("Exit1");

    QMenu* setup = menuBar()->addMenu("Setup");
    setup->setObjectName("Setup1");
    setup->addAction("DeviceEditor", this, [this] { Bring(tools_.deviceedit); })
        ->setObjectName("DeviceEditor1");
    setup->addAction("General Options", this, &TForm1::GeneralOptions1Click)
        ->setObjectName("GeneralOptions1");

    AddInfoMenu(
        menuBar(), [this] { Bring(tools_.version_info); }, [this] { Bring(tools_.about); });
}

void TForm1::BuildTabArea(QWidget* client) {
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(kTabAreaLeft, kSlideStart, kMainWindowWidth - 2 * kTabAreaLeft,
                              kTabAreaHeight);
    tab_control_detail_ = new ControlDetailTab(app_.core());
    tab_page_options_ = new PageOptionsTab(app_.core());
    tab_fader_patch_ = new QWidget;  // replaced by the patch grid once its wizard exists
    tab_fader_patch_->setObjectName("tab_fader_patch");
    PageControl1->addTab(Scrolled(tab_control_detail_), "Control detail");
    PageControl1->addTab(Scrolled(tab_page_options_), "Page options");
    PageControl1->addTab(Scrolled(tab_fader_patch_), "Fader Patch");
}

void TForm1::SetFaderPatchTab(QWidget* tab) {
    auto* area = qobject_cast<QScrollArea*>(PageControl1->widget(2));
    delete area->takeWidget();
    tab_fader_patch_ = tab;
    area->setWidget(tab);
}

void TForm1::BuildTopPanel(QWidget* client) {
    auto* panel = new QFrame(client);
    panel->setObjectName("pnl_top");
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setGeometry(0, 0, kMainWindowWidth, 40);
    struct Button {
        const char* name;
        const char* caption;
        QWidget* ToolWindows::*window;
    };
    const Button buttons[] = {
        {"btn_ljcommandlist", "LJ commandlist", &ToolWindows::ljcmd},
        {"btn_internalcommandlist", "Internal commandlist", &ToolWindows::internalcmd},
        {"btn_macrolist", "Macrolist", nullptr},
        {"btn_dmxoutput", "DMX output", &ToolWindows::dmxout},
    };
    int x = 8;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.caption, panel);
        button->setObjectName(b.name);
        button->setGeometry(x, 6, 150, 28);
        x += 158;
        if (b.window == nullptr) {
            button->setEnabled(false);  // macros are not part of this version
            continue;
        }
        connect(button, &QPushButton::clicked, this, [this, w = b.window] { Bring(tools_.*w); });
    }
}

void TForm1::BuildStatusLineAndFooter(QWidget* client) {
    const int top = kSlideRest + kTabAreaHeight + 4;
    Text(client, "", kTabAreaLeft, top, 400, "lbl_status");
    auto* footer = new MainFooter(shell_, client);
    footer->setGeometry(0, top + kRowHeight + 2, kMainWindowWidth, kRowHeight + 4);
}

void TForm1::BuildStatusPanels(QWidget* client) {
    const int height = kRowHeight * 5 + 6;
    enum class Place { Beside, Below, Elided };  // where a field stands from its caption
    struct Row {
        const char* caption;
        const char* field;
        Place place;
        std::vector<const char*> widest;  // the widest texts the field can show
        // Longer texts with a count (messages lost, commands not delivered): whole where the
        // window has room for them, else cut with the whole text in the tooltip.
        std::vector<const char*> counted = {};
    };
    struct Panel {
        const char* name;
        const char* title;
        std::vector<Row> rows;
    };
    const Panel panels[] = {
        {"pnl_midi_status",
         "MIDI",
         {{"Midi Status:",
           "lbl_midi_status",
           Place::Beside,
           {"No Device connected", "No connection"},
           {"Connected, 9999999 lost"}},
          {"Midi cmd sent:", "lbl_midi_sent", Place::Beside, {"255 - 255 - 255"}},
          {"Midi cmd received:", "lbl_midi_received", Place::Beside, {"255 - 255 - 255"}},
          {"Cmd translation:",
           "lbl_midi_translation",
           Place::Beside,
           {"Button (128) = 127", "Fader (128) = 127"}}}},
        {"pnl_lj_status",
         "LJ",
         {{"LJ Status:",
           "lbl_lj_status",
           Place::Beside,
           {"Offline", "Online", "No answer", "Slow"},
           {"No answer, 99999 not delivered"}},
          // LJ's commands carry any 32-bit number: the field has the panel's whole width.
          {"Last LJ cmd:",
           "lbl_lj_cmd",
           Place::Below,
           {"Hotkey down : -2147483648", "Seq off : -2147483648", "Cuelist : -2147483648"}},
          {"OLA Status:",
           "lbl_ola_status",
           Place::Beside,
           {"Off", "Connecting", "Online", "No olad", "No answer"}}}},
        {"pnl_application_status",
         "Application",
         {{"Count of running macros:", "lbl_macros_count", Place::Beside, {}},
          {"Next called macro:", "lbl_macros_next", Place::Beside, {}},
          {"Last Fader action:", "lbl_fader_action", Place::Beside, {}},
          // The page label is the operator's text: cut where it must be, whole in a tooltip.
          {"Current page:", "lbl_currentpage", Place::Elided, {"P 16 - "}}}},
    };
    constexpr int kMargin = 4, kGap = 6, kFrame = 2;
    // The width each panel needs for its texts in a font.
    const auto needed = [&](const QFont& panel_font, bool with_counts) {
        const QFontMetrics metrics(panel_font);
        const auto advance = [&](const char* text) { return metrics.horizontalAdvance(text) + 1; };
        std::vector<int> widths;
        for (const Panel& p : panels) {
            int captions = 0, beside = 0, below = 0;
            for (const Row& r : p.rows) {
                int field = 0;
                for (const char* text : r.widest) field = std::max(field, advance(text));
                if (with_counts) {
                    for (const char* text : r.counted) field = std::max(field, advance(text));
                }
                if (r.place == Place::Below) {
                    below = std::max({below, advance(r.caption), field});
                } else {
                    captions = std::max(captions, advance(r.caption));
                    beside = std::max(beside, field);
                }
            }
            widths.push_back(2 * (kMargin + kFrame) +
                             std::max({advance(p.title), captions + kGap + beside, below}));
        }
        return widths;
    };
    const int count = static_cast<int>(std::size(panels));
    const auto total = [&](const std::vector<int>& widths) {
        return kTabAreaLeft * (count + 1) + std::accumulate(widths.begin(), widths.end(), 0);
    };
    // The window's width is fixed: where the desktop's font is too wide for it, the panels'
    // font steps down until every text fits.
    // Counted texts too where the panels' font can hold them; else only the texts without a
    // count must fit.
    const auto step_down = [&](bool with_counts) {
        QFont panel_font = font();
        std::vector<int> widths = needed(panel_font, with_counts);
        while (total(widths) > kMainWindowWidth) {
            if (panel_font.pointSizeF() > 6) {
                panel_font.setPointSizeF(panel_font.pointSizeF() - 0.5);
            } else if (panel_font.pixelSize() > 8) {
                panel_font.setPixelSize(panel_font.pixelSize() - 1);
            } else {
                break;
            }
            widths = needed(panel_font, with_counts);
        }
        return std::pair{panel_font, widths};
    };
    auto [panel_font, widths] = step_down(true);
    const bool counts_whole = total(widths) <= kMainWindowWidth;
    if (!counts_whole) std::tie(panel_font, widths) = step_down(false);
    // The last panel takes what is left.
    widths.back() += kMainWindowWidth - total(widths);

    int x = kTabAreaLeft;
    for (int i = 0; i < count; ++i) {
        const Panel& p = panels[i];
        auto* frame = new QFrame(client);
        frame->setObjectName(p.name);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFont(panel_font);
        frame->setProperty("counts_whole", counts_whole);
        frame->setGeometry(x, 0, widths[static_cast<std::size_t>(i)], height);
        status_panels_.push_back(frame);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(kMargin, 2, kMargin, 2);
        grid->setSpacing(0);
        grid->setHorizontalSpacing(kGap);
        auto* title = new QLabel(p.title, frame);
        title->setStyleSheet("font-weight: bold;");
        grid->addWidget(title, 0, 0, 1, 2);
        int row = 1;
        for (const Row& r : p.rows) {
            auto* caption = new QLabel(r.caption, frame);
            QLabel* field = r.place == Place::Elided || !r.counted.empty() ? new ElidedLabel(frame)
                                                                           : new QLabel(frame);
            field->setObjectName(r.field);
            if (r.place == Place::Below) {
                grid->addWidget(caption, row++, 0, 1, 2);
                grid->addWidget(field, row++, 0, 1, 2);
            } else if (r.place == Place::Elided) {
                // Its own row: a short caption, and the field takes the rest of the width.
                auto* line = new QHBoxLayout;
                line->setSpacing(kGap);
                line->addWidget(caption);
                line->addWidget(field, 1);
                grid->addLayout(line, row++, 0, 1, 2);
            } else {
                grid->addWidget(caption, row, 0);
                grid->addWidget(field, row++, 1);
            }
        }
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(row, 1);
        x += widths[static_cast<std::size_t>(i)] + kTabAreaLeft;
    }
    PlaceStatusPanels();
}

// Below the line that the shorter window height cuts off, counted from the window's top:
// the central widget begins below the menu bar, whose height on some desktops (Windows'
// fonts under Wine) is only final once the window is on the screen.
void TForm1::PlaceStatusPanels() {
    const int menu = centralWidget() != nullptr && centralWidget()->y() > 0
                         ? centralWidget()->y()
                         : menuBar()->sizeHint().height();
    for (QWidget* panel : status_panels_) panel->move(panel->x(), kHeightWithoutStatus + 2 - menu);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Move) PlaceStatusPanels();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::BindStatusFields() {
    const std::pair<const char*, const std::string StatusTexts::*> fields[] = {
        {"lbl_status", &StatusTexts::lbl_status},
        {"lbl_midi_status", &StatusTexts::lbl_midi_status},
        {"lbl_midi_sent", &StatusTexts::lbl_midi_sent},
        {"lbl_midi_received", &StatusTexts::lbl_midi_received},
        {"lbl_midi_translation", &StatusTexts::lbl_midi_translation},
        {"lbl_lj_status", &StatusTexts::lbl_lj_status},
        {"lbl_lj_cmd", &StatusTexts::lbl_lj_cmd},
        {"lbl_ola_status", &StatusTexts::lbl_ola_status},
        {"lbl_macros_count", &StatusTexts::lbl_macros_count},
        {"lbl_macros_next", &StatusTexts::lbl_macros_next},
        {"lbl_fader_action", &StatusTexts::lbl_fader_action},
        {"lbl_currentpage", &StatusTexts::lbl_currentpage},
    };
    // Looked up once, here; every redraw goes straight to the labels.
    for (const auto& [name, text] : fields) {
        if (auto* label = findChild<QLabel*>(name)) status_fields_.push_back({text, label, {}});
    }
}

void TForm1::RefreshStatusTexts() {
    const StatusTexts& s = app_.core().status;
    for (StatusField& field : status_fields_) {
        const std::string& text = s.*field.text;
        if (text == field.shown) continue;
        field.shown = text;
        field.label->setText(QString::fromStdString(text));
    }
}

void TForm1::ProcessPendingMessages() {
    QCoreApplication::processEvents();
}

void TForm1::SetWindowHeight(int height) {
    setFixedSize(kMainWindowWidth, height);
}

void TForm1::SetTabAreaTop(int top) {
    PageControl1->move(kTabAreaLeft, top);
}

void TForm1::Bring(QWidget* window) {
    if (window == nullptr) return;
    // The command lists open beside the window whose action fields they are dragged onto,
    // and beside each other.
    if (!window->isVisible() && (window == tools_.ljcmd || window == tools_.internalcmd)) {
        QWidget* other = window == tools_.ljcmd ? tools_.internalcmd : tools_.ljcmd;
        PlaceBesideMainWindow(*window, *this,
                              other != nullptr && other->isVisible() ? other : nullptr);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::LoadTessaroFile1Click() {
    const QString path = ChooseShowFile(this, false);
    if (path.isEmpty()) return;
    app_.Guarded([&] { app_.LoadChosenShowFile(WithShowExtension(path).toStdString()); });
}

void TForm1::SaveTessaroFile1Click() {
    const QString path = ChooseShowFile(this, true);
    if (path.isEmpty()) return;
    app_.Guarded([&] { app_.SaveChosenShowFile(WithShowExtension(path).toStdString()); });
}

void TForm1::GeneralOptions1Click() {
    // The window always starts from the file, and MIDI is reconnected.
    app_.Guarded([this] { app_.LoadSettings(); });
    Bring(tools_.generaloptions);
}

void TForm1::Exit1Click() {
    exiting_ = true;
    QCoreApplication::exit(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (exiting_) {
        event->accept();
        return;
    }
    try {
        app_.FormClose();
    } catch (const std::exception& e) {
        // A failed autosave keeps the program (and the show in memory) alive.
        if (app_.core().messages != nullptr) app_.core().messages->ShowError(e.what());
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}

}  // namespace tessaro
