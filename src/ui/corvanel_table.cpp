#include "ui/corvanel.h"

#include "text/table_text.h"
#include "text/tag_vocabulary.h"
#include "ui/table_cell.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

QStringList Corvanel::_get_tag_columns() const {
    // Fixed for the run: built from the order read at start-up, before any column drag.
    if (_tag_columns.isEmpty() && !_tag_columns_built) {
        for (const QString& name : tag_order)
            if (name != "Filename" && tag_info(name))
                _tag_columns << name;
        _tag_columns_built = true;
    }
    return _tag_columns;
}

QTableWidgetItem* Corvanel::_tag_item(const QString& name, const AudioFile& file) const {
    const QString key = tag_info(name)->key;
    return TableCell::text_cell(shown_tag_value(key, file.get_tag(key)),
                                RIGHT_ALIGN_TAGS().contains(name));
}

void Corvanel::_set_row_items(int row, const AudioFile& file) {
    file_table->setItem(row, 0, TableCell::check_cell());
    file_table->setItem(row, 1, TableCell::name_cell(file.filename, file.filepath));
    const QStringList columns = _get_tag_columns();
    for (int i = 0; i < columns.size(); ++i)
        file_table->setItem(row, i + 2, _tag_item(columns[i], file));
}

void Corvanel::_block_table(bool block) {
    file_table->blockSignals(block);
}

void Corvanel::update_file_table() {
    QHeaderView* header = file_table->horizontalHeader();
    _block_table(true);
    file_table->setUpdatesEnabled(false);
    {
        // No section marked as sorted: items land where they are put, in list order.
        const QSignalBlocker header_blocker(header);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    file_table->clearSelection();
    file_table->setRowCount(int(audio_files.size()));
    {
        // One repaint at the end instead of one per placed item.
        const QSignalBlocker model_blocker(file_table->model());
        for (size_t r = 0; r < audio_files.size(); ++r)
            _set_row_items(int(r), *audio_files[r]);
    }
    _resize_table_columns();
    file_table->setUpdatesEnabled(true);
    file_table->viewport()->update();
    _block_table(false);

    // Hidden rows belong to positions, not files: match the new contents again.
    apply_filter(filter_input->text());
    // A rebuild leaves no row selected; the editor follows (asking about pending edits once).
    on_file_selected();
}

void Corvanel::_resize_table_columns() {
    const QStringList columns = _get_tag_columns();
    auto narrow = [&](int column) {
        return column >= 2 && NARROW_COLUMN_TAGS().contains(columns.value(column - 2));
    };
    if (!audio_files.empty())
        for (int c = 1; c < file_table->columnCount(); ++c)
            if (!narrow(c))
                file_table->resizeColumnToContents(c);
    file_table->setColumnWidth(0, 30);
    for (int i = 0; i < columns.size(); ++i)
        if (narrow(i + 2))
            file_table->setColumnWidth(i + 2, NARROW_COLUMN_TAGS().value(columns[i]));
}

void Corvanel::update_current_row_in_table() {
    if (current_file)
        _update_row_in_table(current_file.get());
}

int Corvanel::_row_of(const AudioFile* file) const {
    const QVariant path = file->filepath;
    for (int r = 0; r < file_table->rowCount(); ++r) {
        const QTableWidgetItem* item = file_table->item(r, 1);
        if (item && item->data(Qt::UserRole) == path)
            return r;
    }
    return -1;
}

namespace {
int cell_width_hint(const QTableWidget* table, int row, int column) {
    return table->sizeHintForIndex(table->model()->index(row, column)).width() +
           (table->showGrid() ? 1 : 0);
}

// Asking the delegate lays each text out in full, which dominates refreshing a thousand
// rows. A one-line cell is as wide as its text plus the margins every cell shares, so those
// are measured once through the delegate and the rest through the font's advances.
class CellWidths {
public:
    explicit CellWidths(const QTableWidget* table) : table(table), metrics(table->font()) {}
    int of(int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        if (!item)
            return cell_width_hint(table, row, column);
        const QString text = item->text();
        const bool one_line = std::none_of(text.begin(), text.end(), [](QChar ch) {
            return ch == '\n' || ch == '\r' || ch == '\t' || ch == QChar::LineSeparator;
        });
        if (item->font() != table->font() || !one_line)
            return cell_width_hint(table, row, column);
        if (margin < 0)
            margin = cell_width_hint(table, row, column) - advance(text);
        return advance(text) + margin;
    }

private:
    // Shaping a text is the costly part, and a run refreshes many cells that hold the same
    // artist or album.
    int advance(const QString& text) {
        const auto known = advances.constFind(text);
        if (known != advances.constEnd())
            return known.value();
        const int width = metrics.horizontalAdvance(text);
        advances.insert(text, width);
        return width;
    }

    const QTableWidget* table;
    QFontMetrics metrics;
    int margin = -1;
    QHash<QString, int> advances;
};
} // namespace

void Corvanel::_update_row_in_table(AudioFile* file) {
    const int row = _row_of(file);
    if (row >= 0)
        _refresh_rows({{row, file}});
}

QHash<QString, int> Corvanel::_row_index() const {
    // The first row of a path wins, as it does for a single refresh.
    QHash<QString, int> row_of_path;
    row_of_path.reserve(file_table->rowCount());
    for (int r = 0; r < file_table->rowCount(); ++r)
        if (const QTableWidgetItem* item = file_table->item(r, 1)) {
            const QString path = item->data(Qt::UserRole).toString();
            if (!row_of_path.contains(path))
                row_of_path.insert(path, r);
        }
    return row_of_path;
}

void Corvanel::_update_rows_in_table(const std::vector<AudioFile*>& files) {
    // One pass to find the rows instead of one scan per file.
    const QHash<QString, int> row_of_path = _row_index();
    std::vector<std::pair<int, AudioFile*>> rows;
    rows.reserve(files.size());
    for (AudioFile* file : files) {
        const auto it = row_of_path.constFind(file->filepath);
        if (it != row_of_path.constEnd())
            rows.emplace_back(it.value(), file);
    }
    _refresh_rows(rows);
}

void Corvanel::_refresh_rows(const std::vector<std::pair<int, AudioFile*>>& rows,
                             std::vector<int>* refit_later) {
    if (rows.empty())
        return;
    QHeaderView* header = file_table->horizontalHeader();
    const int sort_section = header->sortIndicatorSection();
    const Qt::SortOrder sort_order = header->sortIndicatorOrder();
    const QStringList columns = _get_tag_columns();
    // Per column: the widest new cell, and whether a cell that may have set the width shrank.
    std::vector<int> widest(size_t(columns.size()), 0);
    std::vector<char> shrank(size_t(columns.size()), 0), touched(size_t(columns.size()), 0);
    CellWidths widths(file_table);
    {
        // A refreshed row stays where it is even in a sorted column: hide the sort section
        // from the table while the items are placed, then show the same indicator again.
        const QSignalBlocker header_blocker(header);
        header->setSortIndicator(-1, sort_order);
        for (const auto& [row, file] : rows) {
            for (int i = 0; i < columns.size(); ++i) {
                const int c = i + 2;
                QTableWidgetItem* fresh = _tag_item(columns[i], *file);
                const QTableWidgetItem* old = file_table->item(row, c);
                if (old && old->text() == fresh->text()) {
                    delete fresh;
                    continue;
                }
                const int old_hint = old ? widths.of(row, c) : 0;
                file_table->setItem(row, c, fresh);
                if (NARROW_COLUMN_TAGS().contains(columns[i]))
                    continue;
                const int hint = widths.of(row, c);
                touched[size_t(i)] = 1;
                widest[size_t(i)] = std::max(widest[size_t(i)], hint);
                if (old_hint >= file_table->columnWidth(c) && hint < old_hint)
                    shrank[size_t(i)] = 1;
            }
        }
        header->setSortIndicator(sort_section, sort_order);
    }
    // Fitting every column means measuring thousands of cells; only a changed cell can
    // change a column's fitted width, so only those columns are looked at, once each.
    for (int i = 0; i < columns.size(); ++i) {
        if (!touched[size_t(i)])
            continue;
        const int c = i + 2;
        if (shrank[size_t(i)] && !refit_later) {
            file_table->resizeColumnToContents(c);
            continue;
        }
        if (shrank[size_t(i)] &&
            std::find(refit_later->begin(), refit_later->end(), c) == refit_later->end())
            refit_later->push_back(c);
        if (widest[size_t(i)] > file_table->columnWidth(c))
            file_table->setColumnWidth(c, widest[size_t(i)]);
    }
}

void Corvanel::_swap_table_rows(int a, int b) {
    for (int c = 0; c < file_table->columnCount(); ++c) {
        QTableWidgetItem* item_a = file_table->takeItem(a, c);
        QTableWidgetItem* item_b = file_table->takeItem(b, c);
        file_table->setItem(a, c, item_b);
        file_table->setItem(b, c, item_a);
    }
}

void Corvanel::on_header_clicked(int logical_index) {
    if (logical_index == 0)
        return;
    // Qt sorts the rows after this notification; follow once it has finished.
    QTimer::singleShot(0, this, &Corvanel::sync_audio_files_with_table);
}

void Corvanel::sync_audio_files_with_table() {
    if (audio_files.empty())
        return;
    QHash<QString, std::shared_ptr<AudioFile>> by_path;
    by_path.reserve(audio_files.size());
    for (const auto& f : audio_files)
        by_path.insert(f->filepath, f);
    std::vector<std::shared_ptr<AudioFile>> ordered;
    ordered.reserve(audio_files.size());
    for (int r = 0; r < file_table->rowCount(); ++r) {
        const QTableWidgetItem* item = file_table->item(r, 1);
        if (!item)
            continue;
        const auto it = by_path.constFind(item->data(Qt::UserRole).toString());
        if (it != by_path.constEnd())
            ordered.push_back(it.value());
    }
    if (ordered.size() == audio_files.size())
        audio_files = std::move(ordered);
}

void Corvanel::on_section_moved(int, int, int) {
    const QStringList columns = _get_tag_columns();
    const QHeaderView* header = file_table->horizontalHeader();
    QStringList order{"Filename"};
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (logical >= 2 && logical - 2 < columns.size())
            order << columns[logical - 2];
    }
    tag_order = order;
    save_settings();
}
