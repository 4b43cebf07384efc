/*
 * Builds the "Setup - General Options" window and moves settings between its widgets and the
 * GeneralOptionsFields copy held in fields_. WidgetsToFields reads every widget into fields_ and
 * FieldsToWidgets writes fields_ back; the check boxes and OLA fields are driven by the kChecks
 * and kOlaTexts tables through member pointers and are looked up by object name. Showing the
 * window, pressing Send and pressing OK each copy the widgets into fields_ and then call the main
 * window's logic inside app_.Guarded. The two MIDI history lists follow the core's histories and
 * are redrawn at most once per display frame after a history notice.
 */
#include "ui/setup_general.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {
namespace {

// Each check box with its field; the five kept-and-shown-only settings cannot be changed.
struct Check {
    const char* name;
    bool GeneralOptionsFields::*field;
    // Entries with enabled false still load and save their value, but their box is greyed out.
    bool enabled;
};
// Every name here must match a check box built by one of the tabs, since the lookups dereference
// findChild's result. The twelve entries match the one box of the MIDI tab, the ten boxes of the
// four check tabs and the one box of the OLA tab.
const Check kChecks[] = {
    {"check_setup_midi_disableout", &GeneralOptionsFields::check_setup_midi_disableout, true},
    {"check_setup_startup_loaddevice", &GeneralOptionsFields::check_setup_startup_loaddevice, true},
    {"check_setup_startup_loadfaderfile", &GeneralOptionsFields::check_setup_startup_loadfaderfile,
     true},
    {"check_setup_startup_restorefader", &GeneralOptionsFields::check_setup_startup_restorefader,
     false},
    {"check_setup_startup_restorewindows",
     &GeneralOptionsFields::check_setup_startup_restorewindows, false},
    {"check_setup_lj_hotkey", &GeneralOptionsFields::check_setup_lj_hotkey, false},
    {"check_setup_lj_autoupdate", &GeneralOptionsFields::check_setup_lj_autoupdate, false},
    {"check_setup_lj_dmxin", &GeneralOptionsFields::check_setup_lj_dmxin, false},
    {"check_setup_exit_autosave", &GeneralOptionsFields::check_setup_exit_autosave, true},
    {"check_setup_exit_resetcontroler", &GeneralOptionsFields::check_setup_exit_resetcontroler,
     true},
    {"check_setup_view_showstatus", &GeneralOptionsFields::check_setup_view_showstatus, true},
    {"check_setup_ola_enabled", &GeneralOptionsFields::check_setup_ola_enabled, true},
};

// The OLA tab's text fields.
struct OlaText {
    const char* name;
    const char* caption;
    std::string GeneralOptionsFields::*field;
};
// Each name must match a line edit built by BuildOlaTab, which builds one edit per entry.
const OlaText kOlaTexts[] = {
    {"txt_setup_ola_universe", "Universe:", &GeneralOptionsFields::txt_setup_ola_universe},
    {"txt_setup_ola_port", "olad RPC port:", &GeneralOptionsFields::txt_setup_ola_port},
};

// Narrow, at most 60 pixels wide, since three of these sit side by side with the Send button.
QLineEdit* SendBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaximumWidth(60);
    return box;
}

}  // namespace

Tfrm_generaloptions::Tfrm_generaloptions(MainWindowCore& app, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app) {
    setObjectName("Tfrm_generaloptions");
    setWindowTitle("Setup - General Options");

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("PageControl1");
    tabs->addTab(BuildMidiTab(), "Midi");
    tabs->addTab(
        BuildChecksTab("tab_startup",
                       {{"check_setup_startup_loaddevice", "Load last used device setup"},
                        {"check_setup_startup_loadfaderfile", "Load last used Tessarofile"},
                        {"check_setup_startup_restorefader", "Restore position of faders"},
                        {"check_setup_startup_restorewindows", "Remember window positions"}}),
        "Startup");
    tabs->addTab(
        BuildChecksTab("tab_lj", {{"check_setup_lj_hotkey", "Send keypress to LJ application"},
                                  {"check_setup_lj_autoupdate", "Auto update LJ commands"},
                                  {"check_setup_lj_dmxin", "Enable DMX-in emulation"}}),
        "LJ Settings");
    tabs->addTab(
        BuildChecksTab("tab_onexit", {{"check_setup_exit_autosave", "Autosave"},
                                      {"check_setup_exit_resetcontroler", "Reset MIDI device"}}),
        "On Exit");
    tabs->addTab(BuildChecksTab("tab_view", {{"check_setup_view_showstatus", "Show status bar"}}),
                 "View");
    tabs->addTab(BuildOlaTab(), "OLA");
    // This runs after every tab is added, because a tab built without a parent is not found by
    // findChild until addTab puts it under this window.
    for (const Check& c : kChecks) findChild<QCheckBox*>(c.name)->setEnabled(c.enabled);

    auto* ok = new QPushButton("OK - Save");
    ok->setObjectName("BitBtn1");
    connect(ok, &QPushButton::clicked, this, &Tfrm_generaloptions::BitBtn1Click);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("BitBtn2");
    connect(cancel, &QPushButton::clicked, this, &Tfrm_generaloptions::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(560, 420);

    FieldsToWidgets();
    // Starting shown at 0 makes the first refresh treat every line the history holds as new.
    input_history_ = {ListBox1, &app_.core().status.input_history, 0};
    output_history_ = {ListBox2, &app_.core().status.output_history, 0};
    RefreshHistories();
    // A notice only marks the lists; they are brought up to date at the next display frame.
    app_.core().notices.subscribe([self = QPointer<Tfrm_generaloptions>(this)](Changed what) {
        // Other notices are ignored, and a window that has been destroyed is skipped through the
        // QPointer.
        if (self && (what == Changed::InputHistory || what == Changed::OutputHistory))
            self->history_redraw_.Mark();
    });
}

QWidget* Tfrm_generaloptions::BuildMidiTab() {
    auto* tab = new QWidget;
    tab->setObjectName("tab_midi");

    auto* device = new QGroupBox("Select Midi Device", tab);
    ComboBox1 = new QComboBox(device);
    ComboBox1->setObjectName("ComboBox1");
    // The box is editable, so a device name that is not in the list can be typed.
    ComboBox1->setEditable(true);
    (new QVBoxLayout(device))->addWidget(ComboBox1);

    auto* input = new QGroupBox("Midi input history", tab);
    ListBox1 = new QListWidget(input);
    ListBox1->setObjectName("ListBox1");
    (new QVBoxLayout(input))->addWidget(ListBox1);

    auto* output = new QGroupBox("Midi output history", tab);
    ListBox2 = new QListWidget(output);
    ListBox2->setObjectName("ListBox2");
    (new QVBoxLayout(output))->addWidget(ListBox2);

    auto* send = new QGroupBox("Send Midi Command", tab);
    edit_midi_send_1 = SendBox("edit_midi_send_1", send);
    edit_midi_send_2 = SendBox("edit_midi_send_2", send);
    edit_midi_send_3 = SendBox("edit_midi_send_3", send);
    auto* button = new QPushButton("Send", send);
    button->setObjectName("Button1");
    connect(button, &QPushButton::clicked, this, &Tfrm_generaloptions::Button1Click);
    auto* send_row = new QHBoxLayout(send);
    send_row->addWidget(edit_midi_send_1);
    send_row->addWidget(edit_midi_send_2);
    send_row->addWidget(edit_midi_send_3);
    send_row->addWidget(button);

    // Its state is read and written through kChecks, like the other boxes.
    auto* disable = new QCheckBox("Disable Midi Output (requires restart of application)", tab);
    disable->setObjectName("check_setup_midi_disableout");

    auto* histories = new QHBoxLayout;
    histories->addWidget(input);
    histories->addWidget(output);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(device);
    layout->addLayout(histories);
    layout->addWidget(send);
    layout->addWidget(disable);
    return tab;
}

QWidget* Tfrm_generaloptions::BuildOlaTab() {
    auto* tab = new QWidget;
    tab->setObjectName("tab_ola");
    auto* enabled = new QCheckBox("Send the DMX levels to an OLA universe (olad)", tab);
    enabled->setObjectName("check_setup_ola_enabled");
    auto* form = new QFormLayout;
    for (const OlaText& t : kOlaTexts) {
        auto* edit = new QLineEdit(tab);
        edit->setObjectName(t.name);
        edit->setMaximumWidth(120);
        form->addRow(t.caption, edit);
    }
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(enabled);
    layout->addLayout(form);
    layout->addStretch();
    return tab;
}

QWidget* Tfrm_generaloptions::BuildChecksTab(
    const char* name, const std::vector<std::pair<const char*, const char*>>& boxes) {
    auto* tab = new QWidget;
    tab->setObjectName(name);
    auto* layout = new QVBoxLayout(tab);
    for (const auto& [box_name, caption] : boxes) {
        auto* box = new QCheckBox(caption, tab);
        box->setObjectName(box_name);
        layout->addWidget(box);
    }
    layout->addStretch();
    return tab;
}

// The device list is rebuilt before the current text is set; because the combo box is editable,
// the stored choice is shown even when it is not among the listed names.
void Tfrm_generaloptions::FieldsToWidgets() {
    ComboBox1->clear();
    for (const std::string& name : fields_.device_list)
        ComboBox1->addItem(QString::fromStdString(name));
    ComboBox1->setCurrentText(QString::fromStdString(fields_.ComboBox1));
    edit_midi_send_1->setText(QString::fromStdString(fields_.edit_midi_send_1));
    edit_midi_send_2->setText(QString::fromStdString(fields_.edit_midi_send_2));
    edit_midi_send_3->setText(QString::fromStdString(fields_.edit_midi_send_3));
    for (const Check& c : kChecks) findChild<QCheckBox*>(c.name)->setChecked(fields_.*c.field);
    for (const OlaText& t : kOlaTexts) {
        findChild<QLineEdit*>(t.name)->setText(QString::fromStdString(fields_.*t.field));
    }
}

// Reads back everything FieldsToWidgets writes except device_list, which the widgets cannot
// change.
void Tfrm_generaloptions::WidgetsToFields() {
    fields_.ComboBox1 = ComboBox1->currentText().toStdString();
    fields_.edit_midi_send_1 = edit_midi_send_1->text().toStdString();
    fields_.edit_midi_send_2 = edit_midi_send_2->text().toStdString();
    fields_.edit_midi_send_3 = edit_midi_send_3->text().toStdString();
    for (const Check& c : kChecks) fields_.*c.field = findChild<QCheckBox*>(c.name)->isChecked();
    for (const OlaText& t : kOlaTexts) {
        fields_.*t.field = findChild<QLineEdit*>(t.name)->text().toStdString();
    }
}

void Tfrm_generaloptions::RefreshHistories() {
    RefreshHistory(input_history_);
    RefreshHistory(output_history_);
}

// Appends the lines added since the last redraw (all of them, up to what the history
// still holds), then drops from the top what the history has dropped.
void Tfrm_generaloptions::RefreshHistory(HistoryView& view) {
    const History& history = *view.history;
    // Nothing is done when no lines were appended and the list already has as many rows as the
    // history holds.
    if (history.appended() == view.shown && view.list->count() == static_cast<int>(history.size()))
        return;
    // A history made afresh counts from 0 again: everything it holds is new.
    const std::uint64_t fresh =
        history.appended() > view.shown ? history.appended() - view.shown : history.appended();
    const std::size_t kept = history.size();
    const std::size_t first = fresh >= kept ? 0 : kept - static_cast<std::size_t>(fresh);
    if (first == 0) view.list->clear();
    // With 5 kept and 5 rows already shown, adding 3 lines gives 8 rows, and the loop after this
    // one removes the 3 oldest.
    for (std::size_t i = first; i < kept; ++i)
        view.list->addItem(QString::fromStdString(history.lines()[i]));
    while (static_cast<std::size_t>(view.list->count()) > kept) delete view.list->takeItem(0);
    view.shown = history.appended();
    view.list->scrollToBottom();
}

void Tfrm_generaloptions::showEvent(QShowEvent* event) {
    // fields_ takes the widgets' current state first, GeneralOptionsShow works on it, and the
    // widgets then show the result.
    WidgetsToFields();
    app_.Guarded([this] { GeneralOptionsShow(app_, fields_); });
    FieldsToWidgets();
    QWidget::showEvent(event);
}

void Tfrm_generaloptions::Button1Click() {
    WidgetsToFields();
    // Send reads the three send boxes' current text through fields_ before calling
    // GeneralOptionsSend.
    app_.Guarded([this] { GeneralOptionsSend(app_.core(), fields_); });
}

void Tfrm_generaloptions::BitBtn1Click() {
    WidgetsToFields();
    app_.Guarded([this] {
        GeneralOptionsOkSave(app_, fields_);
        // hide is inside the guarded call, so the window stays open if GeneralOptionsOkSave
        // throws.
        hide();
    });
}

void Tfrm_generaloptions::BitBtn2Click() {
    // Cancel only hides the window, without copying the widgets into fields_ or calling the core.
    hide();
}

}  // namespace tessaro
