#include "ui/selection_rows.h"

#include <QItemSelectionModel>
#include <QTableWidget>

std::vector<int> rows_in_selection_order(const QTableWidget* table) {
    std::vector<int> rows;
    // Column 1: the check-box column is not selectable, so it never counts.
    const QModelIndexList indexes = table->selectionModel()->selectedRows(1);
    rows.reserve(size_t(indexes.size()));
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    return rows;
}
