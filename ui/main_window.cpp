#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <exception>

#include "ui/control_detail_tab.h"
#include "ui/info_menu.h"
#include "ui/main_footer.h"
#include "ui/page_options_tab.h"
#include "ui/show_file_dialog.h"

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
    // Below the line that the shorter window height cuts off.
    const int top = kHeightWithoutStatus - menuBar()->sizeHint().height() + 2;
    struct Row {
        const char* caption;
        const char* field;
    };
    struct Panel {
        const char* name;
        const char* title;
        int width;
        std::vector<Row> rows;
    };
    const Panel panels[] = {
        {"pnl_midi_status",
         "MIDI",
         280,
         {{"Midi Status:", "lbl_midi_status"},
          {"Midi cmd sent:", "lbl_midi_sent"},
          {"Midi cmd received:", "lbl_midi_received"},
          {"Cmd translation:", "lbl_midi_translation"}}},
        {"pnl_lj_status",
         "LJ",
         160,
         {{"LJ Status:", "lbl_lj_status"},
          {"Last LJ cmd:", "lbl_lj_cmd"},
          {"OLA Status:", "lbl_ola_status"}}},
        {"pnl_application_status",
         "Application",
         kMainWindowWidth - 280 - 200 - 4 * kTabAreaLeft,
         {{"Count of running macros:", "lbl_macros_count"},
          {"Next called macro:", "lbl_macros_next"},
          {"Last Fader action:", "lbl_fader_action"},
          {"Current page:", "lbl_currentpage"}}},
    };
    int x = kTabAreaLeft;
    for (const Panel& p : panels) {
        auto* frame = new QFrame(client);
        frame->setObjectName(p.name);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setGeometry(x, top, p.width, kRowHeight * 5 + 6);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setSpacing(0);
        grid->setHorizontalSpacing(6);
        auto* title = new QLabel(p.title, frame);
        title->setStyleSheet("font-weight: bold;");
        grid->addWidget(title, 0, 0, 1, 2);
        int row = 1;
        for (const Row& r : p.rows) {
            grid->addWidget(new QLabel(r.caption, frame), row, 0);
            auto* field = new QLabel(frame);
            field->setObjectName(r.field);
            grid->addWidget(field, row, 1);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(row, 1);
        x += p.width + kTabAreaLeft;
    }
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
