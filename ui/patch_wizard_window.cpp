/*
 * Shows the patch wizard's six text fields and four buttons and ties them to a PatchWizard that
 * holds the fields' strings. Typing writes straight into the wizard's strings. Showing the window
 * first lets the wizard run FormShow, then copies its strings back into the edits. The first four
 * fields go in the "Fader && Page" group and the last two in "DMX", and each action button hides
 * the window only when the wizard's handler returns true.
 */
#include "ui/patch_wizard_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

Tfrm_patchwizard::Tfrm_patchwizard(Core&, PatchWizard& wizard, QWidget* parent)
    : QWidget(parent, Qt::Tool), wizard_(wizard) {
    setObjectName("Tfrm_patchwizard");
    setWindowTitle("Patch Wizard");

    std::string* fields[6] = {&wizard.Edit1, &wizard.Edit2, &wizard.Edit3,
                              &wizard.Edit4, &wizard.Edit5, &wizard.Edit6};
    const char* captions[6] = {"Start Fader :", "End Fader :",        "Start Page :",
                               "End Page :",    "Start DMX Adress :", "Max. DMX Adress :"};
    // The doubled ampersand shows a single "&" instead of marking a shortcut key.
    auto* range = new QGroupBox("Fader && Page", this);
    auto* dmx = new QGroupBox("DMX", this);
    auto* range_layout = new QGridLayout(range);
    auto* dmx_layout = new QGridLayout(dmx);
    for (int i = 0; i < 6; ++i) {
        QGroupBox* group = i < 4 ? range : dmx;
        QGridLayout* layout = i < 4 ? range_layout : dmx_layout;
        // Fields 5 and 6 restart at rows 0 and 1 of the DMX grid.
        const int row = i < 4 ? i : i - 4;
        edits_[i] = new QLineEdit(group);
        edits_[i]->setObjectName(QString("Edit%1").arg(i + 1));
        layout->addWidget(new QLabel(captions[i], group), row, 0);
        layout->addWidget(edits_[i], row, 1);
        std::string* field = fields[i];
        // textEdited fires only for the operator's own typing, so ShowFields's setText never
        // writes back into the wizard.
        connect(edits_[i], &QLineEdit::textEdited, this,
                [field](const QString& text) { *field = text.toStdString(); });
    }

    auto* patch = new QPushButton("Patch Sel.", this);
    patch->setObjectName("BitBtn1");
    auto* clear_sel = new QPushButton("Clear Sel.", this);
    clear_sel->setObjectName("BitBtn4");
    auto* clear_all = new QPushButton("Clear All", this);
    clear_all->setObjectName("BitBtn3");
    auto* abort = new QPushButton("Abort", this);
    abort->setObjectName("BitBtn2");
    connect(patch, &QPushButton::clicked, this, [this] {
        if (wizard_.BitBtn1Click()) hide();
    });
    connect(clear_sel, &QPushButton::clicked, this, [this] {
        if (wizard_.BitBtn4Click()) hide();
    });
    connect(clear_all, &QPushButton::clicked, this, [this] {
        if (wizard_.BitBtn3Click()) hide();
    });
    // Abort hides the window without asking the wizard anything.
    connect(abort, &QPushButton::clicked, this, &QWidget::hide);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {patch, clear_sel, clear_all, abort}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(dmx);
    layout->addLayout(buttons);
    ShowFields();
}

void Tfrm_patchwizard::showEvent(QShowEvent* event) {
    // FormShow runs before ShowFields, so the edits show the strings as FormShow leaves them.
    wizard_.FormShow();
    ShowFields();
    QWidget::showEvent(event);
}

void Tfrm_patchwizard::ShowFields() {
    const std::string* fields[6] = {&wizard_.Edit1, &wizard_.Edit2, &wizard_.Edit3,
                                    &wizard_.Edit4, &wizard_.Edit5, &wizard_.Edit6};
    for (int i = 0; i < 6; ++i) edits_[i]->setText(QString::fromStdString(*fields[i]));
}

}  // namespace tessaro
