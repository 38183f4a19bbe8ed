/*
 * Moves one tag column between the loaded files and the clipboard as lines of text, and copies
 * text between fields of the editor. A right click on the header or a cell is turned into a
 * logical column, then into a name and key, then into a menu that acts on all loaded files. Line i
 * of a paste goes to audio_files[i], so copied values return to their own files only while that
 * order stays the same. Pasting writes through run_plan, while the copy-from entries only set a
 * field and leave saving to the editor.
 */
#include "ui/corvanel.h"

#include "text/tag_vocabulary.h"
#include "tools/column_clipboard.h"
#include "tools/line_split.h"
#include "ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

// Filename gets a fixed key of its own, which the copy does not use because it reads
// file->filename directly. A column that is neither Filename nor a known tag gives nullopt, and so
// no menu.
std::optional<std::pair<QString, QString>> Corvanel::_logical_col_to_tag(int logical) const {
    const QString name = column_menu_tag(logical, _get_tag_columns());
    if (name == "Filename")
        return std::make_pair(name, QString("filename"));
    if (const TagInfoEntry* info = tag_info(name))
        return std::make_pair(name, info->key);
    return std::nullopt;
}

QString Corvanel::_column_label(const QString& name) const {
    const TagInfoEntry* info = tag_info(name);
    return info ? info->label : name;
}

// Works with the logical index, which stays the same when the user drags a column to another
// place.
void Corvanel::_on_header_context_menu(const QPoint& pos) {
    QHeaderView* header = file_table->horizontalHeader();
    _build_copy_paste_menu(header->logicalIndexAt(pos), header->mapToGlobal(pos));
}

void Corvanel::_on_table_context_menu(const QPoint& pos) {
    const QModelIndex index = file_table->indexAt(pos);
    if (!index.isValid())
        return;
    // The position is relative to the viewport, as indexAt expects. Mapping it through the table
    // itself would shift the menu by the size of the headers.
    _build_copy_paste_menu(index.column(), file_table->viewport()->mapToGlobal(pos));
}

std::unique_ptr<QMenu> Corvanel::_column_menu(int logical) {
    const auto tag = _logical_col_to_tag(logical);
    if (!tag)
        return nullptr;
    const QString name = tag->first, key = tag->second;
    const QString label = _column_label(name);
    const int count = int(audio_files.size());
    auto menu = std::make_unique<QMenu>(this);
    QAction* copy = menu->addAction(QString("Copy All %1 (%2)").arg(label).arg(count));
    copy->setEnabled(count > 0);
    connect(copy, &QAction::triggered, this, [this, name, key] { _copy_column_values(name, key); });
    // Paste writes tags, and a file name is not one, so this column can only be copied.
    if (name != "Filename") {
        QAction* paste = menu->addAction(QString("Paste into All %1 (%2)").arg(label).arg(count));
        // Reflects the clipboard when the menu is built. It can change while the menu is open, so
        // _paste_column_values checks for empty text again.
        paste->setEnabled(count > 0 && !QApplication::clipboard()->text().isEmpty());
        connect(paste, &QAction::triggered, this,
                [this, name, key] { _paste_column_values(name, key); });
    }
    return menu;
}

void Corvanel::_build_copy_paste_menu(int logical, const QPoint& global_pos) {
    if (std::unique_ptr<QMenu> menu = _column_menu(logical))
        menu->exec(global_pos);
}

void Corvanel::_copy_column_values(const QString& name, const QString& key) {
    QStringList values;
    values.reserve(int(audio_files.size()));
    // Every loaded file, hidden rows too: the filter only narrows what is shown.
    for (const auto& file : audio_files)
        values << (name == "Filename" ? file->filename : file->get_tag(key));
    const ColumnCopy copy = column_copy(values, _column_label(name));
    QApplication::clipboard()->setText(copy.text);
    statusBar()->showMessage(copy.status);
}

void Corvanel::_paste_column_values(const QString& name, const QString& key) {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    const QStringList lines = split_lines(text);
    const int file_count = int(audio_files.size());
    if (lines.size() != file_count &&
        !ask_yes(this, "Line Count Mismatch", paste_mismatch_text(lines.size(), file_count),
                 QMessageBox::No))
        return;
    // The shorter side decides. After a yes with 5 lines and 8 files, the first 5 files get values
    // and the last 3 are left out of the plan; with 8 lines and 5 files, the last 3 lines are
    // ignored.
    const int count = std::min(int(lines.size()), file_count);
    if (count == 0)
        return;
    const QString label = _column_label(name);
    std::vector<FileChange> plan;
    plan.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        plan.push_back({audio_files[size_t(i)].get(), {{key, lines[i].trimmed()}}, {}, {}});
    const ApplyResult result = run_plan(plan, QString("Paste %1 (%2 files)").arg(label).arg(count));
    if (!result.errors.isEmpty())
        prompts().warning(this, "Paste Completed with Errors",
                          paste_error_text(result.done_count(), count, result.errors));
    else
        statusBar()->showMessage(
            QString("Pasted %1 value(s) into %2").arg(result.done_count()).arg(label));
}

// The caller owns the menu, and the added entries have it as their parent, so they go with it even
// if it is never shown.
std::unique_ptr<QMenu> Corvanel::_copy_from_menu(QLineEdit* field, const QString& name) {
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QList<QAction*> entries;
    for (const QString& source : copy_from_sources(name)) {
        QLineEdit* source_field = tag_inputs.value(source);
        if (!source_field)
            continue;
        auto* entry = new QAction(QString("Copy from %1").arg(source), menu.get());
        // A field marked for clearing shows "[CLEAR]", a mark and not a value: copying it
        // would write that word into every selected file.
        entry->setEnabled(!source_field->text().isEmpty() && !clear_tags.contains(source));
        // Not blocked: the copied text counts as typed, in single-file and in batch mode.
        connect(entry, &QAction::triggered, field,
                [field, source_field] { field->setText(source_field->text()); });
        entries << entry;
    }
    if (!entries.isEmpty()) {
        // The separator goes above the first standard entry. In an empty menu value(0) is null and
        // the separator is simply appended.
        QAction* separator = menu->insertSeparator(menu->actions().value(0));
        // Each entry goes directly above the separator, the last source first.
        for (int i = entries.size() - 1; i >= 0; --i)
            menu->insertAction(separator, entries[i]);
    }
    return menu;
}

void Corvanel::_show_copy_from_menu(QLineEdit* field, const QString& name, const QPoint& pos) {
    // exec returns only when the menu has closed, and the temporary that owns the menu lives until
    // the end of this statement.
    _copy_from_menu(field, name)->exec(field->mapToGlobal(pos));
}
