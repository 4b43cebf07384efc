/*
 * Copies a TextGrid into a QTableWidget, shifting each cell up by the header row and, when asked,
 * left by the header column. Items already in the table are reused, and their text is set only
 * when it differs. Flags are worked out again on every fill from the editable callback, which
 * takes grid coordinates.
 */
#include "ui/text_grid_view.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace tessaro {

void MirrorTextGrid(QTableWidget& table, const TextGrid& grid, bool header_column,
                    const std::function<bool(int col, int row)>& editable) {
    const QSignalBlocker quiet(table);  // filling is not an edit
    const int first_col = header_column ? 1 : 0;
    table.setColumnCount(grid.colCount() - first_col);
    // A grid with only its header row gives no table rows; the max also keeps an empty grid at
    // zero.
    table.setRowCount(std::max(grid.rowCount() - 1, 0));
    QStringList column_headers;
    for (int c = first_col; c < grid.colCount(); ++c)
        column_headers << QString::fromStdString(grid.cell(c, 0));
    table.setHorizontalHeaderLabels(column_headers);
    QStringList row_headers;
    for (int r = 1; r < grid.rowCount(); ++r) {
        // Without header cells the row header is only the handle for dragging the row.
        row_headers << (header_column ? QString::fromStdString(grid.cell(0, r))
                                      : QStringLiteral("::"));
        for (int c = first_col; c < grid.colCount(); ++c) {
            const QString text = QString::fromStdString(grid.cell(c, r));
            // Example: with header_column, grid cell (2,3) lands in table row 2, column 1.
            QTableWidgetItem* item = table.item(r - 1, c - first_col);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                table.setItem(r - 1, c - first_col, item);
            }
            if (item->text() != text) item->setText(text);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (editable(c, r)) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
        }
    }
    table.setVerticalHeaderLabels(row_headers);
}

}  // namespace tessaro
