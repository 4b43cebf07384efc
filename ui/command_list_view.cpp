/*
 * Two-column, read-only table of number and name pairs whose drags use the shared action drag.
 * When the user drags, Qt calls startDrag. That asks CreateDragMime, which reports the selected
 * row to the owner's callback before any drag data exists, so the owner's record is filled before
 * a drop field can see the drop.
 */
#include "ui/command_list_view.h"

#include <QHeaderView>

#include "ui/action_drag.h"
#include "ui/latin1_text.h"

namespace tessaro {

CommandListView::CommandListView(const QString& object_name, const QString& first_column,
                                 const QString& second_column,
                                 std::function<void(int row)> on_drag_start, QWidget* parent)
    : QTableWidget(0, 2, parent), on_drag_start_(std::move(on_drag_start)) {
    setObjectName(object_name);
    setHorizontalHeaderLabels({first_column, second_column});
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->hide();
    // Rows are 4 pixels taller than a line of the current font, not Qt's default height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);  // rows come in the order to show
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    // Keep the selection visible when the list loses the focus.
    QPalette keep = palette();
    keep.setColor(QPalette::Inactive, QPalette::Highlight,
                  keep.color(QPalette::Active, QPalette::Highlight));
    keep.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  keep.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(keep);
}

void CommandListView::SetRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    setUpdatesEnabled(false);
    // clearContents keeps the header labels set in the constructor, and setRowCount then sets
    // exactly the new count; for example, 3 rows replace 10 and the other 7 are removed.
    clearContents();
    setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const auto& [number, name] : rows) {
        setItem(r, 0, new QTableWidgetItem(ToQt(number)));
        setItem(r, 1, new QTableWidgetItem(ToQt(name)));
        ++r;
    }
    setUpdatesEnabled(true);
}

QMimeData* CommandListView::CreateDragMime() {
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    // With single-row selection, the first range's top row is the selected row; -1 still reaches
    // the callback, and then no drag runs.
    const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
    on_drag_start_(row);
    return row < 0 ? nullptr : MakeActionMime(DragSourceKind::List);
}

// Replaces the table's own drag so that only the action marker travels; the offered actions are
// ignored because the drag is always a copy.
void CommandListView::startDrag(Qt::DropActions /*supported_actions*/) {
    if (QMimeData* mime = CreateDragMime()) RunActionDrag(this, mime);
}

}  // namespace tessaro
