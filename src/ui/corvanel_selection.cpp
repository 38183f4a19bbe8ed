/*
 * Keeps the table's selection, the check boxes in column 0 and the file in the editor in step.
 * Selection changes are made while the table's signals are off, so the methods then call
 * sync_checkboxes_to_selection where the boxes need it, and on_file_selected once, by hand. Moving
 * and removing rely on table row r showing audio_files[r], so list and table are changed together.
 * The event filter adds shortcuts in the tag fields and a row selection dragged from the empty
 * part of the table.
 */
#include "ui/corvanel.h"

#include "text/table_text.h"
#include "ui/prompts.h"
#include "ui/table_scroll.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableWidget>

namespace {

// Both rows are included and must exist. The range starts at column 0, which is why _selected_rows
// accepts a left edge of 0 as well as 1.
QItemSelection whole_rows(const QTableWidget* table, int first, int last) {
    const QAbstractItemModel* model = table->model();
    return QItemSelection(model->index(first, 0), model->index(last, table->columnCount() - 1));
}

} // namespace

std::vector<int> Corvanel::_selected_rows() const {
    // Read the ranges directly: asking the selection model row by row is quadratic in the
    // number of ranges, and a selection built by check boxes has one range per row. Rows
    // are always selected whole, so a range that spans every selectable column marks rows.
    const int rows = file_table->rowCount();
    const int last_column = file_table->columnCount() - 1;
    // One flag per row gives ascending rows without duplicates, whatever order the ranges come in:
    // ranges 4-5 and 1-2 give 1, 2, 4, 5.
    std::vector<char> marked(size_t(std::max(rows, 0)), 0);
    for (const QItemSelectionRange& range : file_table->selectionModel()->selection())
        if (range.left() <= 1 && range.right() >= last_column)
            for (int r = range.top(); r <= range.bottom() && r < rows; ++r)
                marked[size_t(r)] = 1;
    std::vector<int> selected;
    for (int r = 0; r < rows; ++r)
        if (marked[size_t(r)])
            selected.push_back(r);
    return selected;
}

void Corvanel::on_checkbox_changed(QTableWidgetItem* item) {
    if (!item || item->column() != 0)
        return;
    const int row = item->row();
    _block_table(true);
    // Select and Deselect leave the other rows alone: ticking row 5 while row 2 is selected leaves
    // both selected.
    file_table->selectionModel()->select(whole_rows(file_table, row, row),
                                         item->checkState() == Qt::Checked
                                             ? QItemSelectionModel::Select
                                             : QItemSelectionModel::Deselect);
    _block_table(false);
    on_file_selected();
}

void Corvanel::sync_checkboxes_to_selection() {
    std::vector<char> selected(size_t(file_table->rowCount()), 0);
    for (int row : _selected_rows())
        selected[size_t(row)] = 1;
    // Setting a check state emits itemChanged. With signals off, no handler of it can alter the
    // selection while the boxes are being copied from it.
    _block_table(true);
    for (int r = 0; r < file_table->rowCount(); ++r) {
        QTableWidgetItem* box = file_table->item(r, 0);
        const Qt::CheckState want = selected[size_t(r)] ? Qt::Checked : Qt::Unchecked;
        if (box && box->checkState() != want)
            box->setCheckState(want);
    }
    _block_table(false);
}

void Corvanel::select_all_files() {
    if (audio_files.empty()) {
        prompts().information(this, "No Files", "Please add audio files first.");
        return;
    }
    _block_table(true);
    // Rows hidden by the filter are selected too: commands act on them as well.
    file_table->selectionModel()->select(whole_rows(file_table, 0, file_table->rowCount() - 1),
                                         QItemSelectionModel::ClearAndSelect);
    _block_table(false);
    sync_checkboxes_to_selection();
    on_file_selected();
}

void Corvanel::deselect_all_files() {
    if (audio_files.empty())
        return;
    _block_table(true);
    file_table->clearSelection();
    _block_table(false);
    sync_checkboxes_to_selection();
    on_file_selected();
}

void Corvanel::move_selected_up() {
    _move_selected(-1);
}
void Corvanel::move_selected_down() {
    _move_selected(+1);
}

void Corvanel::_move_selected(int step) {
    if (audio_files.empty()) {
        prompts().information(this, "No Files", "Please add audio files first.");
        return;
    }
    QSet<int> distinct;
    for (const QModelIndex& index : file_table->selectionModel()->selectedIndexes())
        distinct.insert(index.row());
    if (distinct.isEmpty())
        return;
    if (distinct.size() > 1) {
        prompts().information(this, "Multiple Selection", "Please select only one file to move.");
        return;
    }
    const int row = *distinct.begin();
    // Hidden rows count as neighbours: with row 3 filtered out, moving row 2 down swaps it with
    // the hidden file. Row 0 moved up gives -1 and is refused below.
    const int target = row + step;
    if (target < 0 || target >= int(audio_files.size()))
        return;
    std::swap(audio_files[size_t(row)], audio_files[size_t(target)]);
    QHeaderView* header = file_table->horizontalHeader();
    {
        // With a sort column marked, setItem could re-sort the rows during the swap; section -1
        // keeps them where they are put. The header is blocked so that clearing the mark does not
        // itself start a sort.
        const QSignalBlocker header_blocker(header);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    _block_table(true);
    _swap_table_rows(row, target);
    // The hidden flag belongs to the row position and does not travel with the items, so it is
    // swapped separately.
    const bool target_hidden = file_table->isRowHidden(target);
    file_table->setRowHidden(target, file_table->isRowHidden(row));
    file_table->setRowHidden(row, target_hidden);
    // The check box moved along with the other cells of its row, so only the selection and the
    // keyboard cursor still have to follow.
    file_table->selectionModel()->select(whole_rows(file_table, target, target),
                                         QItemSelectionModel::ClearAndSelect);
    file_table->setCurrentCell(target, 1, QItemSelectionModel::NoUpdate);
    _block_table(false);
    // The moved file stays the one being edited; a pending edit of it is asked about once.
    on_file_selected();
}

void Corvanel::remove_selected() {
    if (audio_files.empty()) {
        prompts().information(this, "No Files", "Please add audio files first.");
        return;
    }
    const std::vector<int> rows = _selected_rows();
    if (rows.empty())
        return;
    std::vector<char> doomed(audio_files.size(), 0);
    for (int r : rows)
        if (r < int(audio_files.size()))
            doomed[size_t(r)] = 1;
    size_t kept = 0;
    // Closes the gaps in place and keeps the order: from A B C D with rows 1 and 2 doomed, D moves
    // to slot 1, kept ends at 2 and the resize drops the rest. Files before the first gap are
    // moved onto themselves, which leaves a shared_ptr intact.
    for (size_t i = 0; i < audio_files.size(); ++i)
        if (!doomed[i])
            audio_files[kept++] = std::move(audio_files[i]);
    audio_files.resize(kept);
    update_file_table();
    clear_tag_editor();
    statusBar()->showMessage(QString("Removed %1 files").arg(rows.size()));
}

void Corvanel::clear_all() {
    if (audio_files.empty())
        return;
    audio_files.clear();
    update_file_table();
    clear_tag_editor();
    statusBar()->showMessage("Cleared all files");
}

void Corvanel::apply_filter(const QString& text) {
    const QString lowered = full_lower(text);
    const int columns = file_table->columnCount();
    // Hiding rows one by one repaints and re-lays out the header each time unless updates
    // wait until the end.
    file_table->setUpdatesEnabled(false);
    QStringList cells;
    for (int r = 0; r < file_table->rowCount(); ++r) {
        bool show = lowered.isEmpty();
        if (!show) {
            cells.clear();
            for (int c = 1; c < columns; ++c)
                if (const QTableWidgetItem* item = file_table->item(r, c))
                    cells << item->text();
            show = cells_match_filter(cells, lowered);
        }
        // Equal values mean the row is in the wrong state, hidden though it should show or the
        // reverse; rows already right are not touched.
        if (file_table->isRowHidden(r) == show)
            file_table->setRowHidden(r, !show);
    }
    file_table->setUpdatesEnabled(true);
}

bool Corvanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (QLineEdit* field : qAsConst(tag_inputs)) {
            if (field != watched)
                continue;
            auto* key = static_cast<QKeyEvent*>(event);
            const auto mods = key->modifiers();
            // The filter sees the key before the field does, so Ctrl+Z runs the window's undo
            // instead of the line edit's own text undo. With Shift held the key goes on to the
            // field.
            if ((mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier)) {
                if (key->key() == Qt::Key_Z) {
                    undo();
                    return true;
                }
                if (key->key() == Qt::Key_S) {
                    smart_save();
                    return true;
                }
            }
            return QMainWindow::eventFilter(watched, event);
        }
    }
    if (file_table && watched == file_table && event->type() == QEvent::FocusIn) {
        // Reached by the keyboard, the table puts its cursor in the first column, whose check
        // boxes are not part of a row's selection: the arrow keys would then move without
        // selecting. The cursor goes to the name instead; the selection stays as it is.
        const int row = std::max(file_table->currentRow(), 0);
        // With no current cell, row and column are both -1: the row becomes 0 and the column test
        // passes. In an empty table, row 0 fails the row count test and nothing is set.
        if (file_table->currentColumn() <= 0 && file_table->columnCount() > 1 &&
            row < file_table->rowCount())
            file_table->selectionModel()->setCurrentIndex(file_table->model()->index(row, 1),
                                                          QItemSelectionModel::NoUpdate);
        return QMainWindow::eventFilter(watched, event);
    }
    if (!file_table || watched != file_table->viewport())
        return QMainWindow::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Wheel:
        return _handle_table_horizontal_scroll(file_table, watched, event);
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !file_table->indexAt(mouse->pos()).isValid() &&
            file_table->rowCount() > 0) {
            // The signals stay off from this press until the release, so the boxes and the editor
            // are updated once at the end rather than at each mouse move.
            _empty_drag_active = true;
            _empty_drag_moved = false;
            _block_table(true);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!_empty_drag_active)
            return false;
        _empty_drag_moved = true;
        const int rows = file_table->rowCount();
        if (rows > 0) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
            const QModelIndex under = file_table->indexAt(pos);
            // Selects from the row under the mouse to the last one: of 10 rows, dragging up to row
            // 6 selects 6 to 9. Off the rows, a position at or above the top edge means row 0, any
            // other the last row.
            const int target = under.isValid() ? under.row() : (pos.y() <= 0 ? 0 : rows - 1);
            file_table->selectionModel()->select(whole_rows(file_table, target, rows - 1),
                                                 QItemSelectionModel::ClearAndSelect);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_empty_drag_active)
            return false;
        _empty_drag_active = false;
        _block_table(false);
        // Without movement it was a plain click on empty space, which clears the selection; after
        // a drag the last range stays.
        if (!_empty_drag_moved) {
            _block_table(true);
            file_table->clearSelection();
            _block_table(false);
        }
        sync_checkboxes_to_selection();
        on_file_selected();
        return true;
    }
    default:
        return false;
    }
}
