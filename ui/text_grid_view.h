#pragma once
// Mirrors a core TextGrid in a QTableWidget. Row 0 of the grid becomes the column headers;
// with `header_column` column 0 becomes the row headers, else it is an ordinary column.
// Cells outside `editable` are read-only.

#include <QTableWidget>
#include <functional>

#include "model/text_grid.h"

namespace tessaro {

void MirrorTextGrid(QTableWidget& table, const TextGrid& grid, bool header_column,
                    const std::function<bool(int col, int row)>& editable);

}  // namespace tessaro
