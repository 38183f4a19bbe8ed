/*
 * Picks which table columns can be copied or pasted and builds the clipboard text and the messages
 * around it; the functions share no state and work from their arguments alone.
 */
#include "tools/column_clipboard.h"

#include "tools/batch_edit.h"
#include "tools/error_report.h"

#include <algorithm>

QString column_menu_tag(int logical_column, const QStringList& tag_columns) {
    if (logical_column == 1)
        return "Filename";
    // Entry 0 of `tag_columns` is logical column 2, so column 0 becomes -2 and is turned away by
    // the range check.
    const int index = logical_column - 2;
    if (index < 0 || index >= tag_columns.size())
        return QString();
    const QString& name = tag_columns.at(index);
    if (name == "Artist" || name == "Title" || name == "Composer")
        return name;
    return QString();
}

QStringList copy_from_sources(const QString& name) {
    if (name == "AlbumArtist")
        return {"Artist", "Composer"};
    if (name == "Artist")
        return {"AlbumArtist", "Composer"};
    if (name == "Composer")
        return {"AlbumArtist", "Artist"};
    return {};
}

ColumnCopy column_copy(const QStringList& values, const QString& label) {
    // A common value that is empty still takes this branch, as the optional is tested and not its
    // text. Otherwise "A" and "B" give "A\nB" and a count of 2.
    if (const std::optional<QString> same = common_text(values))
        return {*same, QString("Copied %1: %2").arg(label, *same)};
    return {
        values.join('\n'),
        QString("Copied %1 %2 value(s) to clipboard").arg(QString::number(values.size()), label)};
}

QString paste_mismatch_text(int line_count, int file_count) {
    return QString("Clipboard has %1 line(s) but %2 file(s) are loaded.\n\n"
                   "Paste the first %3 line(s)?")
        .arg(line_count)
        .arg(file_count)
        .arg(std::min(line_count, file_count));
}

QString paste_error_text(int pasted, int count, const QStringList& errors) {
    return error_report(QString("Pasted %1 of %2 value(s).\n\nErrors:\n").arg(pasted).arg(count),
                        errors, false);
}
