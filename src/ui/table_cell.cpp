#include "ui/table_cell.h"

TableCell* TableCell::text_cell(const QString& text, bool right_aligned) {
    auto* cell = new TableCell;
    cell->first = text;
    cell->own = Text | (right_aligned ? RightAligned : 0);
    return cell;
}

TableCell* TableCell::name_cell(const QString& name, const QString& path) {
    auto* cell = new TableCell;
    // The path is what rows are found by; the name is read far less often.
    cell->first = path;
    cell->own = Path;
    cell->QTableWidgetItem::setData(Qt::DisplayRole, name); // not in a table yet: no notice
    return cell;
}

TableCell* TableCell::check_cell() {
    auto* cell = new TableCell;
    cell->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    cell->own = Unchecked;
    return cell;
}

namespace {
quint8 member_of(int role) {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return 1; // Text
    case Qt::UserRole:
        return 2; // Path
    case Qt::TextAlignmentRole:
        return 4; // RightAligned
    case Qt::CheckStateRole:
        return 8; // Unchecked
    default:
        return 0;
    }
}
} // namespace

QVariant TableCell::data(int role) const {
    switch (own & member_of(role)) {
    case Text:
    case Path:
        return first;
    case RightAligned:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Unchecked:
        return int(Qt::Unchecked);
    default:
        return QTableWidgetItem::data(role);
    }
}

void TableCell::setData(int role, const QVariant& value) {
    const quint8 member = own & member_of(role);
    if (member) {
        // As Qt does: the same value again is no change, and the table hears nothing.
        if (data(role) == value)
            return;
        own = quint8(own & ~member);
        if (member & (Text | Path))
            first.clear();
    }
    QTableWidgetItem::setData(role, value);
}
