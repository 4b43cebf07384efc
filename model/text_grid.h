#pragma once
// A grid of text cells as the editors' string grids hold them: column and row 0 are the
// header cells. The core owns the cells; a view only mirrors them.

#include <algorithm>
#include <string>
#include <vector>

namespace tessaro {

class TextGrid {
  public:
    TextGrid(int cols, int rows)
        : cols_(cols), cells_(static_cast<std::size_t>(std::max(rows, 0))) {
        for (auto& row : cells_) row.resize(static_cast<std::size_t>(cols_));
    }

    int colCount() const { return cols_; }
    int rowCount() const { return static_cast<int>(cells_.size()); }

    // Rows that stay keep their cells; rows that appear are empty.
    void setRowCount(int rows) {
        cells_.resize(static_cast<std::size_t>(std::max(rows, 0)));
        for (auto& row : cells_) row.resize(static_cast<std::size_t>(cols_));
    }

    bool contains(int col, int row) const {
        return col >= 0 && col < cols_ && row >= 0 && row < rowCount();
    }
    // A cell outside the grid reads as empty and takes no text.
    const std::string& cell(int col, int row) const {
        static const std::string kNone;
        return contains(col, row) ? cells_[row][col] : kNone;
    }
    void setCell(int col, int row, std::string text) {
        if (contains(col, row)) cells_[row][col] = std::move(text);
    }
    void clearRow(int row) {
        if (row >= 0 && row < rowCount())
            std::fill(cells_[row].begin(), cells_[row].end(), std::string());
    }

    // Takes row `from` out and puts it in at `to`; the rows between close up.
    void moveRow(int from, int to) {
        if (from < 0 || from >= rowCount() || to < 0 || to >= rowCount() || from == to) return;
        auto row = std::move(cells_[from]);
        cells_.erase(cells_.begin() + from);
        cells_.insert(cells_.begin() + to, std::move(row));
    }

  private:
    int cols_;
    std::vector<std::vector<std::string>> cells_;
};

}  // namespace tessaro
