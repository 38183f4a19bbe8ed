#pragma once

#include <QString>
#include <QStringList>

// Which column of the file table has the copy and paste menu. Logical column 1 is the file
// name, columns from 2 on are `tag_columns` in order. Gives "Filename", "Artist", "Title" or
// "Composer", or an empty text for every other column (the check boxes included).
QString column_menu_tag(int logical_column, const QStringList& tag_columns);

// The fields whose text the "Copy from" entries of field `name` take, in source order; empty
// for fields without such entries. The menu lists them bottom-up.
QStringList copy_from_sources(const QString& name);

// What copying a column puts on the clipboard and reports.
struct ColumnCopy {
    QString text;
    QString status;
};
// One value when every file has the same one, otherwise one line per file.
ColumnCopy column_copy(const QStringList& values, const QString& label);

// The question asked when the clipboard's lines and the loaded files do not pair up.
QString paste_mismatch_text(int line_count, int file_count);

// The warning after a paste in which some files failed.
QString paste_error_text(int pasted, int count, const QStringList& errors);
