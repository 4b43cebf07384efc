#pragma once
// One list of the LJ command list window: two columns in report view, whole rows
// selected, read-only, grid lines, the selection kept visible without the focus. Dragging
// a row starts a drag by itself; the owner fills the core's drag record from the row.

#include <QTableWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QMimeData;

namespace tessaro {

class CommandListView : public QTableWidget {
    Q_OBJECT
  public:
    // `on_drag_start` gets the selected row, or -1 when no row is selected.
    CommandListView(const QString& object_name, const QString& first_column,
                    const QString& second_column, std::function<void(int row)> on_drag_start,
                    QWidget* parent = nullptr);

    // Replaces every row, in the given order, drawing suspended meanwhile.
    void SetRows(const std::vector<std::pair<std::string, std::string>>& rows);

    // Starts a drag: fills the drag record from the selected row and returns the drag
    // data, or null when no row is selected (then nothing is dragged).
    QMimeData* CreateDragMime();

  protected:
    void startDrag(Qt::DropActions supported_actions) override;

  private:
    std::function<void(int row)> on_drag_start_;
};

}  // namespace tessaro
