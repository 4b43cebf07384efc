/*
 * Shows the core's patch grid in a table and writes each cell the operator edits back into the
 * grid. The table is redrawn from the core whenever the core reports a PatchGrid change.
 */
#include "ui/fader_patch_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dmx/patch_grid.h"
#include "model/errors.h"
#include "ui/text_grid_view.h"

namespace tessaro {

FaderPatchTab::FaderPatchTab(Core& core, QWidget* wizard_window, QWidget* parent)
    : QWidget(parent), core_(core) {
    setObjectName("FaderPatchTab");
    grid_ = new QTableWidget(this);
    grid_->setObjectName("StringGrid1");
    grid_->horizontalHeader()->setDefaultSectionSize(44);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Table rows and columns count from 0, the patch grid's from 1: the cell in table column
        // 2, row 0 goes to setCell(3, 1).
        core_.patch_grid.setCell(grid_->column(item) + 1, grid_->row(item) + 1,
                                 item->text().toStdString());
    });

    auto* apply = new QPushButton("Apply Patch", this);
    apply->setObjectName("BitBtn1");
    connect(apply, &QPushButton::clicked, this, [this] {
        try {
            ApplyPatch(core_);
        } catch (const TessaroError& e) {
            core_.messages->ShowError(e.what());
        }
    });
    auto* wizard = new QPushButton("Show Wizard", this);
    wizard->setObjectName("SpeedButton1");
    // The wizard window may be destroyed before the tab; the guarded pointer then turns the button
    // into a no-op.
    QPointer<QWidget> target(wizard_window);
    connect(wizard, &QPushButton::clicked, this, [target] {
        if (!target) return;
        target->show();
        target->raise();
        target->activateWindow();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(wizard);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    QPointer<FaderPatchTab> self(this);
    // The subscription may outlive the tab, so a notice that arrives after the tab is gone is
    // ignored.
    core_.notices.subscribe([self](Changed what) {
        if (self && what == Changed::PatchGrid) self->ShowGrid();
    });
    ShowGrid();
}

void FaderPatchTab::ShowGrid() {
    // Only cells at column 1 and row 1 or beyond pass the predicate.
    MirrorTextGrid(*grid_, core_.patch_grid, true,
                   [](int col, int row) { return col >= 1 && row >= 1; });
}

}  // namespace tessaro
