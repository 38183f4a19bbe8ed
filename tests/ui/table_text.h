#pragma once

// What a table shows, as text a test can compare in one go.

#include <QString>
#include <QStringList>
#include <QTableWidget>

// Each row as its cells joined by " | "; an empty cell reads "<none>".
inline QStringList preview_rows(const QTableWidget* table) {
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString("<none>"));
        rows << cells.join(" | ");
    }
    return rows;
}

// The texts of one column, top to bottom; an empty cell reads "<none>".
inline QStringList column(const QTableWidget* table, int col) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, col) ? table->item(row, col)->text() : QString("<none>"));
    return texts;
}

inline QStringList headers(const QTableWidget* table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text()
                                               : QString());
    return out;
}
