/*
 * Shows the core's stored DMX levels in a read-only grid of kDmxOutRows by kDmxOutColumns cells,
 * filled from DmxOutputText(core_). A 200 ms timer redraws the grid only while the window is
 * visible: showEvent draws and starts the timer, and hideEvent stops it.
 */
#include "ui/dmx_output_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "dmx/dmx_output.h"

namespace tessaro {

Tfrm_dmxout::Tfrm_dmxout(Core& core, QWidget* parent) : QWidget(parent, Qt::Tool), core_(core) {
    setObjectName("Tfrm_dmxout");
    setWindowTitle("DMX Output -> LJ DMX in");
    grid_ = new QTableWidget(kDmxOutRows, kDmxOutColumns, this);
    grid_->setObjectName("StringGrid1");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setDefaultSectionSize(36);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    // Every cell gets its item here once, so Timer1Timer can use grid_->item(r, j) without a null
    // check.
    for (int r = 0; r < kDmxOutRows; ++r)
        for (int j = 0; j < kDmxOutColumns; ++j) grid_->setItem(r, j, new QTableWidgetItem);

    auto* rate = new QLabel("Refresh Rate = 200ms", this);
    rate->setObjectName("Label14");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("BitBtn1");
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer1");
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &Tfrm_dmxout::Timer1Timer);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(rate);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(bottom);
    resize(640, 700);
    // Fills the grid before the window is first shown.
    Timer1Timer();
}

// Each redraw rebuilds all cell texts from the core but sets only those that changed, so unchanged
// cells need no item update.
void Tfrm_dmxout::Timer1Timer() {
    const DmxOutputCells cells = DmxOutputText(core_);
    for (int r = 0; r < kDmxOutRows; ++r) {
        for (int j = 0; j < kDmxOutColumns; ++j) {
            QTableWidgetItem* item = grid_->item(r, j);
            const QString text = QString::fromStdString(cells[r][j]);
            if (item->text() != text) item->setText(text);
        }
    }
}

// A hidden window needs no redraws; showing it draws at once.
void Tfrm_dmxout::showEvent(QShowEvent* event) {
    // Draws before starting the timer, so a newly shown window does not show old levels for the
    // first 200 ms.
    Timer1Timer();
    timer_->start();
    QWidget::showEvent(event);
}

void Tfrm_dmxout::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

}  // namespace tessaro
