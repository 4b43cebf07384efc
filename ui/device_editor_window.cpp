/*
 * Builds the device editor window from two halves made by the same code: each half has a grid that
 * mirrors DeviceEditor's StringGrid1 or StringGrid2, and an "Add" group whose fields write
 * straight into Core::learn. Operator input goes to DeviceEditor's handlers: cell edits, row
 * drags, Add, Clear List, OK, Load, Save and the profile import. The widgets are refilled only
 * when a core notice reports a LearnFields or DeviceEditor change. Filling from the core uses
 * signal blockers, or connections that fire only on operator input, so no handler runs a second
 * time. File dialogs are reached only through the replaceable choose_file and choose_profile
 * members.
 */
#include "ui/device_editor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "device/qlc_profile.h"
#include "model/control_kind.h"
#include "model/errors.h"
#include "ui/text_grid_view.h"

namespace tessaro {
namespace {

// Writes only when the text differs, so a field the operator is typing in is left alone when its
// own value comes back. setText does not emit textEdited, so the value is not written back to
// Core::learn.
void SetText(QLineEdit* edit, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (edit->text() != shown) edit->setText(shown);
}

// The blocker stops toggled, whose handlers write into Core::learn, from firing while the box is
// filled from the core.
void SetChecked(QCheckBox* box, bool checked) {
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

// Walks every kind value from 0 to kControlKindCount - 1 in order and keeps those that belong to
// the given grid, so the list keeps the enum's order.
std::vector<ControlKind> KindsOf(DeviceGrid which) {
    std::vector<ControlKind> kinds;
    for (int k = 0; k < kControlKindCount; ++k) {
        const auto kind = static_cast<ControlKind>(k);
        if (which == DeviceGrid::Buttons ? IsButtonKind(kind) : IsFaderKind(kind))
            kinds.push_back(kind);
    }
    return kinds;
}

// Each item shows the kind's name and carries the kind's integer value as data. setEditorData and
// ShowLearnFields select items by that value through findData. The explicit size lets the name be
// converted without a terminating zero.
void FillKinds(QComboBox* box, DeviceGrid which) {
    for (ControlKind kind : KindsOf(which))
        box->addItem(
            QString::fromUtf8(KindName(kind).data(), static_cast<qsizetype>(KindName(kind).size())),
            static_cast<int>(kind));
}

// The "Kind" cells are chosen from a list; the grid keeps the name as text.
class KindDelegate : public QStyledItemDelegate {
  public:
    // which_ decides whether the list offers button kinds or fader kinds.
    KindDelegate(DeviceGrid which, QObject* parent) : QStyledItemDelegate(parent), which_(which) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only the kind column gets a list; every other column keeps the default text editor.
        if (index.column() != kKindColumn)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        FillKinds(box, which_);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = qobject_cast<QComboBox*>(editor);
        if (box == nullptr) return QStyledItemDelegate::setEditorData(editor, index);
        // The cell text is parsed back into a kind. Text that parses to nothing selects Standard,
        // and when that value is not in the list, findData's -1 is raised to 0, the first item.
        const auto kind = ParseKind(index.data().toString().toStdString());
        const int at = box->findData(static_cast<int>(kind.value_or(ControlKind::Standard)));
        box->setCurrentIndex(std::max(at, 0));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = qobject_cast<QComboBox*>(editor);
        if (box == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
        // Stores the item's shown name rather than its value, since the grid keeps kinds as text.
        // The resulting itemChanged is what hands the new name to EditCell.
        model->setData(index, box->currentText());
    }

  private:
    DeviceGrid which_;
};

}  // namespace

// Returns an empty QString on cancel or when nothing is selected. The dialog starts in
// QlcProfileFolder() only when that text is non-empty; otherwise it uses the dialog's own default
// folder.
QString ChooseQlcProfile(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setNameFilter("QLC+ Input Profile (*.qxi)");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const std::string folder = QlcProfileFolder();
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString ChooseDeviceFile(QWidget* parent, bool save) {
    QFileDialog dialog(parent);
    dialog.setNameFilter("Tessaro Device (*.tsd)");
    dialog.setDefaultSuffix("tsd");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString path = dialog.selectedFiles().first();
    // Covers names that reach here without an extension: "show" becomes "show.tsd", while
    // "show.bak" keeps its own extension.
    if (QFileInfo(path).suffix().isEmpty()) path += ".tsd";
    return path;
}

// Qt::Tool makes this a tool window. choose_file and choose_profile start out as the real dialogs,
// parented to this window.
Tfrm_deviceedit::Tfrm_deviceedit(Core& core, DeviceEditor& editor, QWidget* parent)
    : QWidget(parent, Qt::Tool), core_(core), editor_(editor) {
    setObjectName("Tfrm_deviceedit");
    setWindowTitle("DeviceEditor");
    choose_file = [this](bool save) { return ChooseDeviceFile(this, save); };
    choose_profile = [this] { return ChooseQlcProfile(this); };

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
    // OK hides the window only when BitBtn1Click returns true; on false the window stays open.
    // Cancel hides it without calling the editor.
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

    auto* menus = new QMenuBar(this);
    QMenu* file_menu = menus->addMenu("File");
    QAction* import = file_menu->addAction("Import QLC+ profile...");
    import->setObjectName("action_import_qlc_profile");
    connect(import, &QAction::triggered, this, &Tfrm_deviceedit::ImportProfile);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addLayout(halves);
    layout->addLayout(bottom);

    // The fields follow every received message, also while the window is hidden.
    QPointer<Tfrm_deviceedit> self(this);
    // The lambda holds a QPointer, so a notice that arrives after the window is destroyed finds it
    // null and does nothing. The two notice kinds are checked separately, and any other kind is
    // ignored.
    core_.notices.subscribe([self](Changed what) {
        if (!self) return;
        if (what == Changed::LearnFields) self->ShowLearnFields();
        if (what == Changed::DeviceEditor) self->ShowGrids();
    });
    // Notices only report later changes, so the current grids and learn fields are drawn once
    // here.
    ShowGrids();
    ShowLearnFields();
    resize(900, 560);
}

// half.which is already set by the member initializer. The function creates the half's widgets
// into half, lays them out and wires them to Core::learn and the editor. The returned group box is
// parented to this window.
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
    // The delegate is parented to the grid, so it is deleted with the grid.
    half.grid->setItemDelegate(new KindDelegate(half.which, half.grid));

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
    half.kind = new QComboBox(values);
    half.kind->setObjectName(is_buttons ? "combo_add_btn_kind" : "combo_add_fader_kind");
    FillKinds(half.kind, half.which);
    values_layout->addWidget(new QLabel("Kind", values), 2, 0);
    values_layout->addWidget(half.kind, 2, 1);
    if (is_buttons) {
        half.lit = new QLineEdit(values);
        half.lit->setObjectName("txt_add_btn_lit");
        half.unlit = new QLineEdit(values);
        half.unlit->setObjectName("txt_add_btn_unlit");
        values_layout->addWidget(new QLabel("Lit", values), 3, 0);
        values_layout->addWidget(half.lit, 3, 1);
        values_layout->addWidget(new QLabel("Unlit", values), 4, 0);
        values_layout->addWidget(half.unlit, 4, 1);
    }

    auto* add_button = new QPushButton(is_buttons ? "Add Button" : "Add Fader", add);
    add_button->setObjectName(is_buttons ? "Button1" : "Button3");
    auto* clear_button = new QPushButton("Clear List", add);
    clear_button->setObjectName(is_buttons ? "Button2" : "Button4");
    half.autoinc = new QCheckBox("Auto increase", add);
    half.autoinc->setObjectName(is_buttons ? "checkbox_button_auto" : "checkbox_fader_auto");
    half.learn = new QCheckBox("Auto learn", add);
    half.learn->setObjectName(is_buttons ? "checkbox_button_learn" : "checkbox_fader_learn");
    // A check box only takes clicks on its box and caption: keep it no wider than those.
    for (QCheckBox* box : {half.autoinc, half.learn})
        box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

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

    // The references are chosen once per half here and captured by the lambdas below. They stay
    // valid only because the core outlives the window.
    LearnFields& learn = core_.learn;
    std::string& byte1 = is_buttons ? learn.txt_add_btn_byte1 : learn.txt_add_fader_byte1;
    std::string& byte2 = is_buttons ? learn.txt_add_btn_byte2 : learn.txt_add_fader_byte2;
    bool& autoinc = is_buttons ? learn.checkbox_button_auto : learn.checkbox_fader_auto;
    bool& learning = is_buttons ? learn.checkbox_button_learn : learn.checkbox_fader_learn;
    // textEdited fires only for operator typing, so ShowLearnFields' setText calls never echo back
    // into Core::learn.
    connect(half.byte1, &QLineEdit::textEdited, this,
            [&byte1](const QString& t) { byte1 = t.toStdString(); });
    connect(half.byte2, &QLineEdit::textEdited, this,
            [&byte2](const QString& t) { byte2 = t.toStdString(); });
    ControlKind& add_kind = is_buttons ? learn.add_btn_kind : learn.add_fader_kind;
    QComboBox* kind_box = half.kind;
    // activated fires only for an operator choice. It stores the item's data, the kind's integer
    // value, not its row, so the stored kind is right whatever the list order.
    connect(kind_box, &QComboBox::activated, this, [&add_kind, kind_box](int index) {
        add_kind = static_cast<ControlKind>(kind_box->itemData(index).toInt());
    });
    if (is_buttons) {
        connect(half.lit, &QLineEdit::textEdited, this,
                [&learn](const QString& t) { learn.txt_add_btn_lit = t.toStdString(); });
        connect(half.unlit, &QLineEdit::textEdited, this,
                [&learn](const QString& t) { learn.txt_add_btn_unlit = t.toStdString(); });
    }
    // toggled also fires for setChecked, which is why SetChecked blocks signals while filling.
    connect(half.autoinc, &QCheckBox::toggled, this, [&autoinc](bool on) { autoinc = on; });
    connect(half.learn, &QCheckBox::toggled, this, [&learning](bool on) { learning = on; });
    const DeviceGrid which = half.which;
    // The button half calls Button1Click (add) and Button2Click (clear); the fader half calls
    // Button3Click and Button4Click.
    connect(add_button, &QPushButton::clicked, this, [this, which] {
        which == DeviceGrid::Buttons ? editor_.Button1Click() : editor_.Button3Click();
    });
    connect(clear_button, &QPushButton::clicked, this, [this, which] {
        which == DeviceGrid::Buttons ? editor_.Button2Click() : editor_.Button4Click();
    });
    QTableWidget* grid = half.grid;
    connect(grid, &QTableWidget::itemChanged, this, [this, which, grid](QTableWidgetItem* item) {
        // The column is passed unchanged and the row as row + 1; for example, the grid's top row
        // reaches EditCell as row 1.
        editor_.EditCell(which, grid->column(item), grid->row(item) + 1,
                         item->text().toStdString());
    });
    // The header only reports the drag; the core moves the row and the grid is drawn anew
    // in its own order.
    connect(grid->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this, which, grid](int, int from, int to) {
                // The drag is undone first with the header's signals blocked, so this lambda does
                // not run again and the visual order stays equal to the logical order. Then
                // MoveRow gets 1-based positions: dragging the top row to the third place gives
                // from 0 and to 2, which become MoveRow(which, 1, 3).
                QHeaderView* header = grid->verticalHeader();
                {
                    const QSignalBlocker quiet(header);
                    header->moveSection(to, from);
                }
                editor_.MoveRow(which, from + 1, to + 1);
            });
    return box;
}

// The lambda tells MirrorTextGrid which cells the operator may edit: every cell outside column 0
// and row 0.
void Tfrm_deviceedit::ShowGrids() {
    const auto editable = [](int col, int row) { return col >= 1 && row >= 1; };
    MirrorTextGrid(*buttons_.grid, editor_.StringGrid1, false, editable);
    MirrorTextGrid(*faders_.grid, editor_.StringGrid2, false, editable);
    // The labels show the IDs the editor holds for the next added button and fader.
    buttons_.id->setText(QString::fromStdString(editor_.lbl_add_button_id));
    faders_.id->setText(QString::fromStdString(editor_.lbl_add_fader_id));
}

// Runs at construction and on every LearnFields notice. It copies each learn value into its widget
// without running any of the handlers wired in BuildHalf.
void Tfrm_deviceedit::ShowLearnFields() {
    const LearnFields& learn = core_.learn;
    SetText(buttons_.byte1, learn.txt_add_btn_byte1);
    SetText(buttons_.byte2, learn.txt_add_btn_byte2);
    SetText(faders_.byte1, learn.txt_add_fader_byte1);
    SetText(faders_.byte2, learn.txt_add_fader_byte2);
    SetText(buttons_.lit, learn.txt_add_btn_lit);
    SetText(buttons_.unlit, learn.txt_add_btn_unlit);
    // Each kind list is selected by the stored kind value with its signals blocked; a value
    // missing from the list selects the first item.
    for (const auto& [box, kind] : {std::pair{buttons_.kind, learn.add_btn_kind},
                                    std::pair{faders_.kind, learn.add_fader_kind}}) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(std::max(box->findData(static_cast<int>(kind)), 0));
    }
    SetChecked(buttons_.autoinc, learn.checkbox_button_auto);
    SetChecked(faders_.autoinc, learn.checkbox_fader_auto);
    SetChecked(buttons_.learn, learn.checkbox_button_learn);
    SetChecked(faders_.learn, learn.checkbox_fader_learn);
}

// A cancelled dialog, that is an empty path, does nothing; otherwise the chosen path goes to
// BitBtn3Click.
void Tfrm_deviceedit::Load() {
    const QString path = choose_file(false);
    if (path.isEmpty()) return;
    editor_.BitBtn3Click(path.toStdString());
}

// When reading the profile fails, ImportControls is not called. A TessaroError from reading or
// importing is shown through core_.messages instead of leaving the Qt slot.
void Tfrm_deviceedit::ImportProfile() {
    const QString path = choose_profile();
    if (path.isEmpty()) return;
    try {
        editor_.ImportControls(ReadQlcProfile(path.toStdString()));
    } catch (const TessaroError& e) {
        core_.messages->ShowError(e.what());
    }
}

// As Load, but it asks with the save dialog and passes the path to BitBtn4Click.
void Tfrm_deviceedit::Save() {
    const QString path = choose_file(true);
    if (path.isEmpty()) return;
    editor_.BitBtn4Click(path.toStdString());
}

}  // namespace tessaro
