/*
 * Builds the tab that edits one button and one fader of the surface, side by side, and keeps it in
 * step with the core. Each widget edit calls a core handler, mostly through Run, which repaints
 * both editors when a handler does not finish. The core's ButtonEditor and FaderEditor notices
 * each repaint one editor from the core's view structs. While repainting, the edited widgets'
 * signals are blocked, so a shown value is not sent back as a user change. Drops and double-clicks
 * on the four action fields map to one ActionField value each.
 */
#include "ui/control_detail_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "dispatch/drag_drop.h"
#include "dispatch/editors.h"
#include "dmx/patch_grid.h"
#include "ui/action_drop_field.h"
#include "ui/error_report.h"
#include "ui/fader_slider.h"
#include "ui/latin1_text.h"
#include "ui/up_down.h"

namespace tessaro {
namespace {

// A right-aligned readout starting at "0"; its minimum width of 28 pixels gives short numbers a
// steady width.
QLabel* NumberLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel("0", parent);
    label->setObjectName(name);
    label->setMinimumWidth(28);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QCheckBox* CheckBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QPushButton* SelectColorButton(const QString& name, QWidget* parent) {
    auto* button = new QPushButton("Select Color", parent);
    button->setObjectName(name);
    button->setEnabled(false);  // colours are not supported
    return button;
}

// A titled box holding one row of widgets.
QGroupBox* Box(const QString& title, std::initializer_list<QWidget*> widgets, QWidget* parent) {
    // Tight margins (6, 2, 6, 4) keep each titled box small inside the compact grids below.
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 4);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    return box;
}

// Rewrites an edit only when its text differs, so that the cursor of a field being typed
// in stays where it is.
void SetText(QLineEdit* edit, const std::string& text) {
    const QString shown = ToQt(text);
    // For example, while the caption shows "Kick" and the core holds "Kick", nothing is set and
    // the cursor stays put; only a different core text is written.
    if (edit->text() != shown) edit->setText(shown);
}

}  // namespace

ControlDetailTab::ControlDetailTab(Core& core, QWidget* parent) : QWidget(parent), core_(core) {
    setObjectName("ControlDetailTab");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BuildButtonEditor());
    layout->addWidget(BuildFaderEditor());

    // The subscription holds a QPointer, not this, so a notice that comes after the tab is
    // destroyed finds it null and does nothing.
    core_.notices.subscribe([self = QPointer<ControlDetailTab>(this)](Changed what) {
        if (self == nullptr) return;
        // Each notice repaints only the editor it names; any other Changed value is ignored here.
        if (what == Changed::ButtonEditor) self->ShowButtonView();
        if (what == Changed::FaderEditor) self->ShowFaderView();
    });
    // Both editors are painted once at start, because no notice has arrived yet to fill them.
    ShowButtonView();
    ShowFaderView();
}

QWidget* ControlDetailTab::BuildButtonEditor() {
    auto* group = new QGroupBox("Button", this);
    group->setObjectName("group_button");

    lbl_button_id_ = NumberLabel("lbl_button_id", group);
    updown_btn_ = new UpDown("updown_btn", group);
    btn_btn_jump_ = new QPushButton("Jump", group);
    btn_btn_jump_->setObjectName("btn_btn_jump");
    txt_btn_caption_ = new QLineEdit(group);
    txt_btn_caption_->setObjectName("txt_btn_caption");
    txt_btn_press_action_ = new ActionDropField("txt_btn_press_action", group);
    txt_btn_release_action_ = new ActionDropField("txt_btn_release_action", group);
    check_btn_ignorepage_ = CheckBox("check_btn_ignorepage", "Ignore page", group);
    check_btn_glow_ = CheckBox("check_btn_glow", "Glow button LED", group);
    btn_btn_selectcolor_ = SelectColorButton("btn_btn_selectcolor", group);

    // Compact, so that the tab fits the main window's fixed tab area.
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    // Two columns: ID and caption on row 0, the two actions on row 1, the flags on row 2 and the
    // colour button alone on row 3; the stretch on the empty row 4 pushes them all to the top.
    layout->addWidget(Box("ID", {lbl_button_id_, updown_btn_, btn_btn_jump_}, group), 0, 0);
    layout->addWidget(Box("Button Caption", {txt_btn_caption_}, group), 0, 1);
    layout->addWidget(Box("Button press action", {txt_btn_press_action_}, group), 1, 0);
    layout->addWidget(Box("Button release action", {txt_btn_release_action_}, group), 1, 1);
    layout->addWidget(check_btn_ignorepage_, 2, 0);
    layout->addWidget(check_btn_glow_, 2, 1);
    layout->addWidget(btn_btn_selectcolor_, 3, 0);
    layout->setRowStretch(4, 1);

    // The arrows go through Run, so a handler that fails half-way is followed by a repaint of both
    // editors.
    connect(updown_btn_, &UpDown::upClicked, this, [this] { Run([this] { ButtonIdUp(core_); }); });
    connect(updown_btn_, &UpDown::downClicked, this,
            [this] { Run([this] { ButtonIdDown(core_); }); });
    // Jump hands its press and its release to the core as two separate calls.
    connect(btn_btn_jump_, &QPushButton::pressed, this, [this] { ButtonJumpPressed(core_); });
    connect(btn_btn_jump_, &QPushButton::released, this, [this] { ButtonJumpReleased(core_); });
    // textChanged fires on each keystroke and also on setText; ShowButtonView blocks it, so only
    // typing reaches the core.
    connect(txt_btn_caption_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Run calls the handler before it returns, so capturing the text by reference lasts long
        // enough.
        Run([&] { ButtonCaptionChanged(core_, FromQt(text)); });
    });
    // clicked fires only on user clicks, not on setChecked, and ShowButtonView blocks the box as
    // well.
    connect(check_btn_ignorepage_, &QCheckBox::clicked, this,
            [this](bool checked) { Run([&] { ButtonIgnorePageClicked(core_, checked); }); });
    connect(check_btn_glow_, &QCheckBox::clicked, this,
            [this](bool checked) { Run([&] { ButtonGlowClicked(core_, checked); }); });
    // The action fields only emit signals; the slots at the end decide which of the four
    // ActionField values a drop or clear is for.
    connect(txt_btn_press_action_, &ActionDropField::dropped, this,
            &ControlDetailTab::txt_btn_press_actionDragDrop);
    connect(txt_btn_press_action_, &ActionDropField::doubleClicked, this,
            &ControlDetailTab::txt_btn_press_actionDblClick);
    connect(txt_btn_release_action_, &ActionDropField::dropped, this,
            &ControlDetailTab::txt_btn_release_actionDragDrop);
    connect(txt_btn_release_action_, &ActionDropField::doubleClicked, this,
            &ControlDetailTab::txt_btn_release_actionDblClick);
    return group;
}

QWidget* ControlDetailTab::BuildFaderEditor() {
    auto* group = new QGroupBox("Fader", this);
    group->setObjectName("group_fader");

    lbl_fader_id_ = NumberLabel("lbl_fader_id", group);
    updown_fader_ = new UpDown("updown_fader", group);
    btn_fader_jump_ = new QPushButton("Jump", group);
    btn_fader_jump_->setObjectName("btn_fader_jump");
    txt_fader_caption_ = new QLineEdit(group);
    txt_fader_caption_->setObjectName("txt_fader_caption");
    TrackBar2_ = new FaderSlider(group);
    TrackBar2_->setObjectName("TrackBar2");
    TrackBar2_->setMinimumHeight(120);
    lbl_fader_dmxpatch_ = NumberLabel("lbl_fader_dmxpatch", group);
    updown_fader_dmxpatch_ = new UpDown("updown_fader_dmxpatch", group);
    lbl_fader_threshold_up_ = NumberLabel("lbl_fader_threshold_up", group);
    updown_fader_threshold_up_ = new UpDown("updown_fader_threshold_up", group);
    txt_fader_action_up_ = new ActionDropField("txt_fader_action_up", group);
    lbl_fader_threshold_down_ = NumberLabel("lbl_fader_threshold_down", group);
    updown_fader_threshold_down_ = new UpDown("updown_fader_threshold_down", group);
    txt_fader_action_down_ = new ActionDropField("txt_fader_action_down", group);
    check_fader_ignorepage_ = CheckBox("check_fader_ignorepage", "Ignore page", group);
    check_fader_ignoreflash_ = CheckBox("check_fader_ignoreflash", "Ignore flash", group);
    Button6_ = SelectColorButton("Button6", group);

    // One action group: the threshold readout and its arrows on the first grid row, and the action
    // field spanning four columns beneath; the empty column 3 is stretched so the readout stays on
    // the left.
    auto action_box = [group](const QString& title, QLabel* threshold, UpDown* arrows,
                              ActionDropField* field) {
        auto* box = new QGroupBox(title, group);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(6, 2, 6, 4);
        grid->setVerticalSpacing(2);
        grid->addWidget(new QLabel("Threshold", box), 0, 0);
        grid->addWidget(threshold, 0, 1);
        grid->addWidget(arrows, 0, 2);
        grid->addWidget(field, 1, 0, 1, 4);
        grid->setColumnStretch(3, 1);
        return box;
    };

    // The two fader flags stack vertically to share one grid cell beside the patch box.
    auto* flags = new QVBoxLayout;
    flags->addWidget(check_fader_ignorepage_);
    flags->addWidget(check_fader_ignoreflash_);
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(Box("ID", {lbl_fader_id_, updown_fader_, btn_fader_jump_}, group), 0, 0);
    layout->addWidget(Box("Fader Caption", {txt_fader_caption_}, group), 0, 1);
    layout->addWidget(Box("Fader DMX patch", {lbl_fader_dmxpatch_, updown_fader_dmxpatch_}, group),
                      1, 0);
    layout->addLayout(flags, 1, 1);
    layout->addWidget(action_box("Fader action up", lbl_fader_threshold_up_,
                                 updown_fader_threshold_up_, txt_fader_action_up_),
                      2, 0);
    layout->addWidget(action_box("Fader action down", lbl_fader_threshold_down_,
                                 updown_fader_threshold_down_, txt_fader_action_down_),
                      2, 1);
    layout->addWidget(Button6_, 3, 0);
    // The slider spans column 2 across rows 0 to 3, to the right of every fader box.
    layout->addWidget(TrackBar2_, 0, 2, 4, 1);
    layout->setRowStretch(4, 1);

    connect(updown_fader_, &UpDown::upClicked, this, [this] { Run([this] { FaderIdUp(core_); }); });
    connect(updown_fader_, &UpDown::downClicked, this,
            [this] { Run([this] { FaderIdDown(core_); }); });
    connect(btn_fader_jump_, &QPushButton::pressed, this, [this] { FaderJumpPressed(core_); });
    connect(btn_fader_jump_, &QPushButton::released, this,
            [this] { Run([this] { FaderJumpReleased(core_); }); });
    connect(txt_fader_caption_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Run([&] { FaderCaptionChanged(core_, FromQt(text)); });
    });
    // valueChanged fires for each step of a slider drag, so the core hears every position;
    // ShowFaderView blocks it while it sets the value from the core.
    connect(TrackBar2_, &QSlider::valueChanged, this,
            [this](int value) { Run([&] { FaderSliderChanged(core_, value); }); });
    // The patch stepper also refreshes the patch grid; it resends no DMX level.
    connect(updown_fader_dmxpatch_, &UpDown::upClicked, this,
            [this] { Run([this] { StepFaderPatch(core_, +1); }); });
    connect(updown_fader_dmxpatch_, &UpDown::downClicked, this,
            [this] { Run([this] { StepFaderPatch(core_, -1); }); });
    // Each threshold has its own arrows, and each arrow passes its step; for example, the up
    // threshold's down arrow asks the core for -1.
    connect(updown_fader_threshold_up_, &UpDown::upClicked, this,
            [this] { Run([this] { FaderThresholdUpStep(core_, +1); }); });
    connect(updown_fader_threshold_up_, &UpDown::downClicked, this,
            [this] { Run([this] { FaderThresholdUpStep(core_, -1); }); });
    connect(updown_fader_threshold_down_, &UpDown::upClicked, this,
            [this] { Run([this] { FaderThresholdDownStep(core_, +1); }); });
    connect(updown_fader_threshold_down_, &UpDown::downClicked, this,
            [this] { Run([this] { FaderThresholdDownStep(core_, -1); }); });
    connect(check_fader_ignorepage_, &QCheckBox::clicked, this,
            [this](bool checked) { Run([&] { FaderIgnorePageClicked(core_, checked); }); });
    connect(check_fader_ignoreflash_, &QCheckBox::clicked, this,
            [this](bool checked) { Run([&] { FaderIgnoreFlashClicked(core_, checked); }); });
    connect(txt_fader_action_up_, &ActionDropField::dropped, this,
            &ControlDetailTab::txt_fader_action_upDragDrop);
    connect(txt_fader_action_up_, &ActionDropField::doubleClicked, this,
            &ControlDetailTab::txt_fader_action_upDblClick);
    connect(txt_fader_action_down_, &ActionDropField::dropped, this,
            &ControlDetailTab::txt_fader_action_downDragDrop);
    connect(txt_fader_action_down_, &ActionDropField::doubleClicked, this,
            &ControlDetailTab::txt_fader_action_downDblClick);
    return group;
}

// The widgets may still show the user's change while the core kept something else, so both editors
// are repainted, not only the one that was edited.
void ControlDetailTab::Run(const std::function<void()>& handler) {
    if (!ReportErrors(core_, handler)) {
        // The handler stopped half-way: show what the core holds now.
        ShowButtonView();
        ShowFaderView();
    }
}

void ControlDetailTab::ShowButtonView() {
    // Reads the view struct the core keeps for the button editor; the tab holds no copy of its
    // own.
    const ButtonEditorView& view = core_.button_editor;
    // The caption and both check boxes are blocked for this scope only, so the values set below
    // are not sent back as edits; nothing listens to the action fields' text changes.
    const QSignalBlocker b1(txt_btn_caption_), b2(check_btn_ignorepage_), b3(check_btn_glow_);
    lbl_button_id_->setText(ToQt(view.lbl_button_id));
    SetText(txt_btn_caption_, view.txt_btn_caption);
    SetText(txt_btn_press_action_, view.txt_btn_press_action);
    SetText(txt_btn_release_action_, view.txt_btn_release_action);
    check_btn_ignorepage_->setChecked(view.check_btn_ignorepage);
    // The core can disable the ignore-page box while it still shows a checked state.
    check_btn_ignorepage_->setEnabled(view.ignorepage_enabled);
    check_btn_glow_->setChecked(view.check_btn_glow);
}

void ControlDetailTab::ShowFaderView() {
    const FaderEditorView& view = core_.fader_editor;
    // Blocking the slider keeps setValue from emitting valueChanged and sending the shown position
    // back as if it were dragged.
    const QSignalBlocker b1(txt_fader_caption_), b2(TrackBar2_), b3(check_fader_ignorepage_),
        b4(check_fader_ignoreflash_);
    lbl_fader_id_->setText(ToQt(view.lbl_fader_id));
    SetText(txt_fader_caption_, view.txt_fader_caption);
    TrackBar2_->setValue(view.TrackBar2);
    // Patch and thresholds arrive as numbers and are formatted here, unlike the IDs, which are
    // converted from text.
    lbl_fader_dmxpatch_->setText(QString::number(view.lbl_fader_dmxpatch));
    SetText(txt_fader_action_up_, view.txt_fader_action_up);
    lbl_fader_threshold_up_->setText(QString::number(view.lbl_fader_threshold_up));
    SetText(txt_fader_action_down_, view.txt_fader_action_down);
    lbl_fader_threshold_down_->setText(QString::number(view.lbl_fader_threshold_down));
    check_fader_ignorepage_->setChecked(view.check_fader_ignorepage);
    check_fader_ignorepage_->setEnabled(view.ignorepage_enabled);
    check_fader_ignoreflash_->setChecked(view.check_fader_ignoreflash);
}

// Each slot names its field for the core: a drop fills it from the drag record set when the drag
// began, and a double-click clears it.
void ControlDetailTab::txt_btn_press_actionDragDrop() {
    Run([this] { DropOnActionField(core_, ActionField::ButtonPress); });
}
void ControlDetailTab::txt_btn_press_actionDblClick() {
    Run([this] { ClearActionField(core_, ActionField::ButtonPress); });
}
void ControlDetailTab::txt_btn_release_actionDragDrop() {
    Run([this] { DropOnActionField(core_, ActionField::ButtonRelease); });
}
void ControlDetailTab::txt_btn_release_actionDblClick() {
    Run([this] { ClearActionField(core_, ActionField::ButtonRelease); });
}
// The fader fields follow the same drop and clear pattern, mapped to FaderUp and FaderDown.
void ControlDetailTab::txt_fader_action_upDragDrop() {
    Run([this] { DropOnActionField(core_, ActionField::FaderUp); });
}
void ControlDetailTab::txt_fader_action_upDblClick() {
    Run([this] { ClearActionField(core_, ActionField::FaderUp); });
}
void ControlDetailTab::txt_fader_action_downDragDrop() {
    Run([this] { DropOnActionField(core_, ActionField::FaderDown); });
}
// A refused clear, like any other handler that fails through Run, repaints both editors.
void ControlDetailTab::txt_fader_action_downDblClick() {
    Run([this] { ClearActionField(core_, ActionField::FaderDown); });
}

}  // namespace tessaro
