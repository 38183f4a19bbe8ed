#pragma once

#include <vector>

class QTableWidget;

// Rows whose every selectable cell is selected, in the order the selection model lists them
// (the order in which the user picked them, not the table's).
std::vector<int> rows_in_selection_order(const QTableWidget* table);

// Rows that hold at least one selected cell, in ascending order.
std::vector<int> rows_with_selected_cell(const QTableWidget* table);
