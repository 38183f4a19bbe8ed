#include "ui/selection_rows.h"

#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>

std::vector<int> rows_in_selection_order(const QTableWidget* table) {
    // Walk the ranges once. QItemSelectionModel::selectedRows asks about every row against
    // every range, which is quadratic when check boxes have added one range per row.
    // Rows are selected whole; a range from the name column to the last one marks its rows
    // (the check-box column is not selectable, so it does not have to be covered).
    const int row_count = table->rowCount();
    const int last_column = table->columnCount() - 1;
    std::vector<char> seen(size_t(std::max(row_count, 0)), 0);
    std::vector<int> rows;
    for (const QItemSelectionRange& range : table->selectionModel()->selection()) {
        if (range.left() > 1 || range.right() < last_column)
            continue;
        for (int r = range.top(); r <= range.bottom() && r < row_count; ++r) {
            if (r < 0 || seen[size_t(r)])
                continue;
            seen[size_t(r)] = 1;
            rows.push_back(r);
        }
    }
    return rows;
}

std::vector<int> rows_with_selected_cell(const QTableWidget* table) {
    const int row_count = table->rowCount();
    std::vector<char> marked(size_t(std::max(row_count, 0)), 0);
    for (const QItemSelectionRange& range : table->selectionModel()->selection())
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < row_count; ++r)
            marked[size_t(r)] = 1;
    std::vector<int> rows;
    for (int r = 0; r < row_count; ++r)
        if (marked[size_t(r)])
            rows.push_back(r);
    return rows;
}
