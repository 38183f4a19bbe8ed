#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// The CSV dialect of the tag backups: UTF-8, "," between fields, a field quoted only when it
// holds a comma, a double quote, a carriage return or a line feed (inner quotes doubled),
// and CR LF after every record, the last one included. Spreadsheet programs read it as is.

// The UTF-8 byte-order mark an export starts with, so spreadsheet programs pick the encoding.
extern const QByteArray CSV_BOM;

// One record in the dialect, with its CR LF.
QByteArray csv_record(const QStringList& fields);

struct CsvTable {
    std::vector<QStringList> records; // a blank line is a record without fields
    QString error;                    // why the bytes could not be read; empty when they could
    bool ok() const { return error.isEmpty(); }
};

// Reads a whole CSV file's bytes: UTF-8 with or without the byte-order mark, or UTF-16 (either
// byte order) with its byte-order mark; CR LF and lone
// CR become LF everywhere, also inside quoted fields. Text that is not UTF-8, a NUL byte
// (binary data) or a quoted field still open at the end of the data is an error, never a
// partial table: taking the rest of the file into one cell would silently drop every row
// after it.
CsvTable parse_csv(const QByteArray& bytes);

// Files larger than this are refused before they are read: a tag backup of many thousands
// of files is a few megabytes.
constexpr qint64 CSV_MAX_BYTES = qint64(512) * 1024 * 1024;

// Reads and parses the device from its current position to the end.
CsvTable read_csv(QIODevice& device);
// The same for a file; a file that cannot be opened or read is an error of the table.
CsvTable read_csv_file(const QString& path);
