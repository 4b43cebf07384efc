#include "ui/device_editor_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/text_grid_view.h"

namespace tessaro {
namespace {

void SetText(QLineEdit* edit, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (edit->text() != shown) edit->setText(shown);
}

void SetChecked(QCheckBox* box, bool checked) {
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

}  // namespace

QString ChooseDeviceFile(QWidget* parent, bool save) {
    QFileDialog dialog(parent);
    dialog.setNameFilter("Tessaro Device (*.tsd)");
    dialog.setDefaultSuffix("tsd");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString path = dialog.selectedFiles().first();
    if (QFileInfo(path).suffix().isEmpty()) path += ".tsd";
    return path;
}

Tfrm_deviceedit::Tfrm_deviceedit(Core& core, DeviceEditor& editor, QWidget* parent)
    : QWidget(parent, Qt::Tool), core_(core), editor_(editor) {
    setObjectName("Tfrm_deviceedit");
    setWindowTitle("DeviceEditor");
    choose_file = [this](bool save) { return ChooseDeviceFile(this, save); };

    auto* halves = new QHBoxLayout;
    halves->addWidget(BuildHalf(buttons_, "Buttons", "Add button", "Button ID :", "btn"));
    halves->addWidget(BuildHalf(faders_, "Faders", "Add fader", "Fader ID :", "fader"));

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("BitBtn1");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("BitBtn2");
    auto* load = new QPushButton("Load", this);
    load->setObjectName("BitBtn3");
    auto* save = new QPushButton("Save", this);
    save->setObjectName("BitBtn4");
    connect(ok, &QPushButton::clicked, this, [this] {
        if (editor_.BitBtn1Click()) hide();
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(load, &QPushButton::clicked, this, &Tfrm_deviceedit::Load);
    connect(save, &QPushButton::clicked, this, &Tfrm_deviceedit::Save);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(load);
    bottom->addWidget(save);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(halves);
    layout->addLayout(bottom);

    // The fields follow every received message, also while the window is hidden.
    QPointer<Tfrm_deviceedit> self(this);
    core_.notices.subscribe([self](Changed what) {
        if (!self) return;
        if (what == Changed::LearnFields) self->ShowLearnFields();
        if (what == Changed::DeviceEditor) self->ShowGrids();
    });
    ShowGrids();
    ShowLearnFields();
    resize(640, 520);
}

QWidget* Tfrm_deviceedit::BuildHalf(Half& half, const QString& title, const QString& group,
                                    const QString& id_caption, const QString& suffix) {
    const bool is_buttons = half.which == DeviceGrid::Buttons;
    auto* box = new QGroupBox(title, this);
    half.grid = new QTableWidget(box);
    half.grid->setObjectName(is_buttons ? "StringGrid1" : "StringGrid2");
    half.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    half.grid->verticalHeader()->setSectionsMovable(true);  // drag a row by its header
    half.grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    half.grid->verticalHeader()->setDefaultSectionSize(22);

    auto* add = new QGroupBox(group, box);
    half.id = new QLabel(add);
    half.id->setObjectName(is_buttons ? "lbl_add_button_id" : "lbl_add_fader_id");
    auto* values = new QGroupBox("Midi Values", add);
    half.byte1 = new QLineEdit(values);
    half.byte1->setObjectName("txt_add_" + suffix + "_byte1");
    half.byte2 = new QLineEdit(values);
    half.byte2->setObjectName("txt_add_" + suffix + "_byte2");
    auto* values_layout = new QGridLayout(values);
    values_layout->addWidget(new QLabel("Byte 1", values), 0, 0);
    values_layout->addWidget(half.byte1, 0, 1);
    values_layout->addWidget(new QLabel("Byte 2", values), 1, 0);
    values_layout->addWidget(half.byte2, 1, 1);

    auto* add_button = new QPushButton(is_buttons ? "Add Button" : "Add Fader", add);
    add_button->setObjectName(is_buttons ? "Button1" : "Button3");
    auto* clear_button = new QPushButton("Clear List", add);
    clear_button->setObjectName(is_buttons ? "Button2" : "Button4");
    half.autoinc = new QCheckBox("Auto increase", add);
    half.autoinc->setObjectName(is_buttons ? "checkbox_button_auto" : "checkbox_fader_auto");
    half.learn = new QCheckBox("Auto learn", add);
    half.learn->setObjectName(is_buttons ? "checkbox_button_learn" : "checkbox_fader_learn");

    auto* add_layout = new QGridLayout(add);
    add_layout->addWidget(new QLabel(id_caption, add), 0, 0);
    add_layout->addWidget(half.id, 0, 1);
    add_layout->addWidget(values, 1, 0, 1, 2);
    add_layout->addWidget(add_button, 2, 0);
    add_layout->addWidget(clear_button, 2, 1);
    add_layout->addWidget(half.autoinc, 3, 0);
    add_layout->addWidget(half.learn, 3, 1);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(half.grid, 1);
    layout->addWidget(add);

    LearnFields& learn = core_.learn;
    std::string& byte1 = is_buttons ? learn.txt_add_btn_byte1 : learn.txt_add_fader_byte1;
    std::string& byte2 = is_buttons ? learn.txt_add_btn_byte2 : learn.txt_add_fader_byte2;
    bool& autoinc = is_buttons ? learn.checkbox_button_auto : learn.checkbox_fader_auto;
    bool& learning = is_buttons ? learn.checkbox_button_learn : learn.checkbox_fader_learn;
    connect(half.byte1, &QLineEdit::textEdited, this,
            [&byte1](const QString& t) { byte1 = t.toStdString(); });
    connect(half.byte2, &QLineEdit::textEdited, this,
            [&byte2](const QString& t) { byte2 = t.toStdString(); });
    connect(half.autoinc, &QCheckBox::toggled, this, [&autoinc](bool on) { autoinc = on; });
    connect(half.learn, &QCheckBox::toggled, this, [&learning](bool on) { learning = on; });
    const DeviceGrid which = half.which;
    connect(add_button, &QPushButton::clicked, this, [this, which] {
        which == DeviceGrid::Buttons ? editor_.Button1Click() : editor_.Button3Click();
    });
    connect(clear_button, &QPushButton::clicked, this, [this, which] {
        which == DeviceGrid::Buttons ? editor_.Button2Click() : editor_.Button4Click();
    });
    QTableWidget* grid = half.grid;
    connect(grid, &QTableWidget::itemChanged, this, [this, which, grid](QTableWidgetItem* item) {
        editor_.EditCell(which, grid->column(item), grid->row(item) + 1,
                         item->text().toStdString());
    });
    // The header only reports the drag; the core moves the row and the grid is drawn anew
    // in its own order.
    connect(grid->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this, which, grid](int, int from, int to) {
                QHeaderView* header = grid->verticalHeader();
                {
                    const QSignalBlocker quiet(header);
                    header->moveSection(to, from);
                }
                editor_.MoveRow(which, from + 1, to + 1);
            });
    return box;
}

void Tfrm_deviceedit::ShowGrids() {
    const auto editable = [](int col, int row) { return col >= 1 && row >= 1; };
    MirrorTextGrid(*buttons_.grid, editor_.StringGrid1, false, editable);
    MirrorTextGrid(*faders_.grid, editor_.StringGrid2, false, editable);
    buttons_.id->setText(QString::fromStdString(editor_.lbl_add_button_id));
    faders_.id->setText(QString::fromStdString(editor_.lbl_add_fader_id));
}

void Tfrm_deviceedit::ShowLearnFields() {
    const LearnFields& learn = core_.learn;
    SetText(buttons_.byte1, learn.txt_add_btn_byte1);
    SetText(buttons_.byte2, learn.txt_add_btn_byte2);
    SetText(faders_.byte1, learn.txt_add_fader_byte1);
    SetText(faders_.byte2, learn.txt_add_fader_byte2);
    SetChecked(buttons_.autoinc, learn.checkbox_button_auto);
    SetChecked(faders_.autoinc, learn.checkbox_fader_auto);
    SetChecked(buttons_.learn, learn.checkbox_button_learn);
    SetChecked(faders_.learn, learn.checkbox_fader_learn);
}

void Tfrm_deviceedit::Load() {
    const QString path = choose_file(false);
    if (path.isEmpty()) return;
    editor_.BitBtn3Click(path.toStdString());
}

void Tfrm_deviceedit::Save() {
    const QString path = choose_file(true);
    if (path.isEmpty()) return;
    editor_.BitBtn4Click(path.toStdString());
}

}  // namespace tessaro
