/*
 * Builds a page-switch group of three drag sources, each of which hands its command to the core's
 * drag record when a drag starts. An up-down control steps the page number shown in the first
 * field. The page number lives in page_switch_, and the field's text is only ever set from it.
 */
#include "ui/frm_internalcmd.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/drag_source_edit.h"
#include "ui/latin1_text.h"
#include "ui/tool_window_place.h"
#include "ui/up_down.h"

namespace tessaro {

Tfrm_internalcmd::Tfrm_internalcmd(Core& core, QWidget* parent)
    : QWidget(parent, Qt::Tool), core_(core) {
    setObjectName("frm_internalcmd");
    setWindowTitle("Internal commandlist");

    auto* group = new QGroupBox("Page switch", this);
    txt_page_ = new DragSourceEdit(
        "txt_page", [this] { txt_pageStartDrag(); }, group);
    txt_page_->setText(ToQt(page_switch_.txt_page));
    UpDown_page_ = new UpDown("UpDown_page", group);
    Edit1_ = new DragSourceEdit(
        "Edit1", [this] { Edit1StartDrag(); }, group);
    Edit1_->setText("Page +");
    Edit2_ = new DragSourceEdit(
        "Edit2", [this] { Edit2StartDrag(); }, group);
    Edit2_->setText("Page -");

    auto* page_row = new QHBoxLayout;
    page_row->addWidget(txt_page_, 1);
    page_row->addWidget(UpDown_page_);
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addLayout(page_row);
    group_layout->addWidget(Edit1_);
    group_layout->addWidget(Edit2_);

    BitBtn1_ = new QPushButton("OK", this);
    BitBtn1_->setObjectName("BitBtn1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(BitBtn1_, 0, Qt::AlignRight);

    connect(UpDown_page_, &UpDown::upClicked, this, [this] { UpDown_pageClick(+1); });
    connect(UpDown_page_, &UpDown::downClicked, this, [this] { UpDown_pageClick(-1); });
    // OK only hides the window, so it keeps its page for the next time it is brought up.
    connect(BitBtn1_, &QPushButton::clicked, this, &QWidget::hide);
    setMinimumWidth(WidthForCaption(*this));
}

void Tfrm_internalcmd::UpDown_pageClick(int delta) {
    page_switch_.Step(delta);
    txt_page_->setText(ToQt(page_switch_.txt_page));
}

void Tfrm_internalcmd::txt_pageStartDrag() {
    // The page dragged is the one page_switch_ holds, not the field's text.
    DragStartPage(core_, page_switch_.page);
}
void Tfrm_internalcmd::Edit1StartDrag() {
    DragStartPagePlus(core_);
}
void Tfrm_internalcmd::Edit2StartDrag() {
    DragStartPageMinus(core_);
}

}  // namespace tessaro
