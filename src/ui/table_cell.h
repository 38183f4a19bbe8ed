#pragma once

#include <QString>
#include <QTableWidgetItem>

// A cell of the file table. Qt keeps each item's values in a list of its own, a heap block
// of about a hundred bytes per cell, which on a list of fifty thousand files is more than the
// files themselves. The values a cell starts with (text or the file's path, right alignment,
// an unchecked box) live in plain members instead; any value set later goes through
// QTableWidgetItem as usual, so the table still hears of every change.
class TableCell : public QTableWidgetItem {
public:
    static TableCell* text_cell(const QString& text, bool right_aligned);
    static TableCell* name_cell(const QString& name, const QString& path); // path as user data
    static TableCell* check_cell();                                        // unchecked

    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    QTableWidgetItem* clone() const override { return new TableCell(*this); }

private:
    TableCell() : QTableWidgetItem(UserType) {}
    TableCell(const TableCell&) = default;

    enum Own : quint8 { Text = 1, Path = 2, RightAligned = 4, Unchecked = 8 };
    // Which roles are answered from the members; a role set later is Qt's again. One text
    // member only (the text, or a name cell's path): with it the cell fits in 56 bytes.
    quint8 own = 0;
    QString first;
};
