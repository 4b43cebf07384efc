#include "tools/ljsim/sim_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "tools/ljsim/stand_in.h"

namespace tessaro::ljsim {

namespace {
constexpr int kColumns = 32;
// 512 / 32 gives 16 rows, one cell per channel.
constexpr int kRows = 512 / kColumns;
}  // namespace

struct SimWindow::Widgets {
    QWidget window;
    QListWidget* commands = nullptr;
    QTableWidget* levels = nullptr;
};

SimWindow::SimWindow(const StandIn& stand_in)
    : stand_in_(stand_in), widgets_(std::make_unique<Widgets>()) {
    QWidget& w = widgets_->window;
    w.setWindowTitle("LJ stand-in (TLJMainForm)");
    // Widgets created with new end up owned by Qt's parent chain rooted in window, so destroying
    // Widgets frees them all.
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(new QLabel("Last commands"));
    widgets_->commands = new QListWidget;
    layout->addWidget(widgets_->commands);
    layout->addWidget(new QLabel("DMX-in levels (channel = row * 32 + column)"));
    widgets_->levels = new QTableWidget(kRows, kColumns);
    widgets_->levels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widgets_->levels->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QStringList row_labels;
    // Each row is labelled with its first channel counted from 1: row 2 reads 65.
    for (int r = 0; r < kRows; ++r) row_labels << QString::number(r * kColumns + 1);
    widgets_->levels->setVerticalHeaderLabels(row_labels);
    // Every cell gets an item up front, because Refresh calls item(...)->setText without a null
    // check.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            widgets_->levels->setItem(r, c, new QTableWidgetItem("0"));
    }
    layout->addWidget(widgets_->levels);
    w.resize(900, 600);
}

// Defined here, where Widgets is complete, so the unique_ptr can destroy it.
SimWindow::~SimWindow() = default;

void SimWindow::Show() {
    widgets_->window.show();
}

void SimWindow::Refresh() {
    widgets_->commands->clear();
    for (const std::string& line : stand_in_.last_commands()) {
        widgets_->commands->addItem(QString::fromStdString(line));
    }
    widgets_->commands->scrollToBottom();
    const auto& levels = stand_in_.dmx_levels();
    for (int k = 0; k < 512; ++k) {
        // Index k maps to row k / 32 and column k % 32: index 100 lands in row 3, column 4.
        widgets_->levels->item(k / kColumns, k % kColumns)->setText(QString::number(levels[k]));
    }
}

}  // namespace tessaro::ljsim
