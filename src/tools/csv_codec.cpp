/*
 * Writes single CSV records and reads whole CSV files back into a table of texts. Reading runs
 * from read_csv_file(), which opens the file, through read_csv(), which collects the bytes up to a
 * size limit, to parse_csv(), which checks the encoding, decodes and splits the text. A failure at
 * any stage ends in the `error` of the returned table, whose `records` are then empty, so callers
 * need to look at ok() first.
 */
#include "tools/csv_codec.h"

#include <QFile>
#include <QIODevice>
#include <QTextCodec>

#include <cstring>

const QByteArray CSV_BOM = QByteArrayLiteral("\xEF\xBB\xBF");

// Looks through each field once to decide on quotes and, if they are needed, a second time to
// double the inner ones. The fields a, say "hi" and b,c become a,"say ""hi""","b,c". An empty list
// gives a bare CR LF, which parse_csv() reads as a record without fields.
QByteArray csv_record(const QStringList& fields) {
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        const QString& field = fields[i];
        bool quote = false;
        for (const QChar c : field)
            if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
                c == QLatin1Char('\n')) {
                quote = true;
                break;
            }
        if (!quote) {
            line += field;
            continue;
        }
        line += QLatin1Char('"');
        for (const QChar c : field) {
            if (c == QLatin1Char('"'))
                line += QLatin1Char('"');
            line += c;
        }
        line += QLatin1Char('"');
    }
    line += QLatin1String("\r\n");
    return line.toUtf8();
}

namespace {

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included), or -1 when all of it is well formed.
qint64 first_invalid_utf8(const QByteArray& bytes, qint64 from) {
    // Read as unsigned, since plain char may be signed and bytes from 0x80 up would then compare
    // as negative.
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 n = bytes.size();
    qint64 i = from;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte sets the length. Only the second byte can have a narrower range than 0x80
        // to 0xBF, so `low` and `high` cover that one and the loop below checks the rest.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After 0xE0 a second byte below 0xA0 would be an overlong form. After 0xED one above
            // 0x9F would be a surrogate: ED A0 80 stands for U+D800.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
            // would pass U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            // Stray continuation bytes, 0xC0, 0xC1 and everything from 0xF5 up cannot start a
            // character.
            return i;
        }
        // Comes before any look at the following bytes, so a character cut off by the end of the
        // data is reported and not read past.
        if (i + length > n)
            return i;
        if (s[i + 1] < low || s[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return i;
        i += length;
    }
    return -1;
}

int line_of_offset(const QByteArray& bytes, qint64 offset) {
    int line = 1;
    for (qint64 i = 0; i < offset; ++i) {
        const char c = bytes.at(int(i));
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes.at(int(i + 1)) != '\n')))
            ++line;
    }
    return line;
}

// Qt's UTF-16 decoder passes a surrogate without its partner through, which UTF-8 cannot hold.
bool whole_surrogate_pairs(const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        // Complete pairs are stepped over whole, so the test below meets only a half without its
        // partner.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

} // namespace

CsvTable parse_csv(const QByteArray& bytes) {
    CsvTable table;
    // Spreadsheet programs save "Unicode text" as UTF-16 with its byte-order mark (FF FE or
    // FE FF, neither of which UTF-8 text can start with): read as the same text in UTF-8.
    const bool little = bytes.startsWith("\xFF\xFE");
    if (little || bytes.startsWith("\xFE\xFF")) {
        // The mark and every UTF-16 unit take two bytes each, so an odd size means the last unit
        // is cut in half.
        if (bytes.size() % 2) {
            table.error = QStringLiteral("the file is UTF-16 text cut short (an odd number of "
                                         "bytes)");
            return table;
        }
        // The converted text goes through parse_csv() once more and meets the same checks as a
        // UTF-8 file. That second call cannot come back here, because its bytes start with EF.
        QTextCodec::ConverterState decoding(QTextCodec::IgnoreHeader);
        // 1014 and 1013 are the registered MIB numbers of UTF-16LE and UTF-16BE.
        const QString text = QTextCodec::codecForMib(little ? 1014 : 1013)
                                 ->toUnicode(bytes.constData() + 2, bytes.size() - 2, &decoding);
        if (decoding.invalidChars > 0 || !whole_surrogate_pairs(text)) {
            table.error = QStringLiteral("the file is not valid UTF-16 text");
            return table;
        }
        // With a mark of its own, so that only this one is taken for the mark.
        return parse_csv(CSV_BOM + text.toUtf8());
    }
    const qint64 start = bytes.startsWith(CSV_BOM) ? CSV_BOM.size() : 0;
    // NUL is valid UTF-8, so the next check would let it through. This one has to follow the
    // UTF-16 branch, as plain letters in UTF-16 hold zero bytes.
    if (const void* nul = std::memchr(bytes.constData(), 0, size_t(bytes.size()))) {
        const qint64 at = static_cast<const char*>(nul) - bytes.constData();
        table.error = QString("the file holds a NUL byte on line %1, so it is not a text file")
                          .arg(line_of_offset(bytes, at));
        return table;
    }
    // Checked before decoding, because the decoder would put replacement characters in place of
    // bad bytes and the damage would pass as text.
    const qint64 bad = first_invalid_utf8(bytes, start);
    if (bad >= 0) {
        table.error = QString("the file is not UTF-8 text (byte 0x%1 on line %2)")
                          .arg(QString::number(quint8(bytes[int(bad)]), 16).toUpper())
                          .arg(line_of_offset(bytes, bad));
        return table;
    }
    // QString::fromUtf8 drops a byte-order mark at the start of whatever it decodes, but only
    // the file's first one (skipped above) is the mark: any further one is the first field's text.
    QTextCodec::ConverterState decoding(QTextCodec::IgnoreHeader);
    const QString text = QTextCodec::codecForMib(106)->toUnicode(
        bytes.constData() + start, int(bytes.size() - start), &decoding);

    // StartRecord means that nothing is pending, which the end of the data relies on.
    // QuoteInQuoted has just seen a quote inside a quoted field, and only the next character tells
    // whether it closed the field or was the first of a doubled one. So "b""c" followed by a line
    // break gives the field b"c.
    enum class State { StartRecord, StartField, InField, InQuoted, QuoteInQuoted };
    State state = State::StartRecord;
    QStringList record;
    QString field;
    int line = 1;
    int quote_line = 0; // where the open quoted field began
    const auto end_field = [&] {
        record.append(field);
        field.clear();
    };
    // Sets the state itself, so a branch that calls this must not set another one afterwards.
    const auto end_record = [&] {
        table.records.push_back(record);
        record.clear();
        state = State::StartRecord;
    };

    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        QChar c = text[i];
        const bool newline = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        // Steps over the LF while `c` still holds the CR, which is turned into LF just below.
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i; // CR LF is one line break
        if (newline) {
            c = QLatin1Char('\n');
            // Breaks inside quoted fields count too, which keeps `quote_line` equal to the line in
            // the file.
            ++line;
        }
        switch (state) {
        case State::StartRecord:
            if (newline) {
                end_record(); // a blank line: a record without fields
                break;
            }
            // The first character of a record is also the first of a field. A comma here leaves
            // the state at StartField, so ",a" gives an empty field and then "a".
            state = State::StartField;
            [[fallthrough]];
        case State::StartField:
            if (c == QLatin1Char('"')) {
                state = State::InQuoted;
                quote_line = line;
            } else if (c == QLatin1Char(',')) {
                end_field();
            } else if (newline) {
                end_field();
                end_record();
            } else {
                field += c;
                state = State::InField;
            }
            break;
        case State::InField:
            if (c == QLatin1Char(',')) {
                end_field();
                state = State::StartField;
            } else if (newline) {
                end_field();
                end_record();
            } else {
                // A quote in the middle of an unquoted field is plain text: ab"c stays as it is.
                field += c;
            }
            break;
        case State::InQuoted:
            if (c == QLatin1Char('"'))
                state = State::QuoteInQuoted;
            else
                field += c;
            break;
        case State::QuoteInQuoted:
            if (c == QLatin1Char('"')) {
                field += c;
                state = State::InQuoted;
            } else if (c == QLatin1Char(',')) {
                end_field();
                state = State::StartField;
            } else if (newline) {
                end_field();
                end_record();
            } else {
                // Text right after a closing quote belongs to the field, as spreadsheet
                // programs read it.
                field += c;
                // From here on quotes are plain text as well, so "ab"c"d is read as abc"d.
                state = State::InField;
            }
            break;
        }
    }
    if (state == State::InQuoted) {
        table.records.clear();
        table.error =
            QString("a quoted field that starts on line %1 is never closed").arg(quote_line);
        return table;
    }
    // After a final comma the state is StartField, so "a," still gets its empty second field. Data
    // that ends in a line break adds no extra record, and empty data gives a table with no records
    // and no error.
    if (state != State::StartRecord) { // the last record had no line break
        end_field();
        end_record();
    }
    return table;
}

CsvTable read_csv(QIODevice& device) {
    CsvTable table;
    // Refuses a large file before reading it. A sequential device does not know its full size, so
    // for it only the check in the loop applies.
    if (device.size() - device.pos() > CSV_MAX_BYTES && !device.isSequential()) {
        table.error = QString("the file is larger than %1 MB").arg(CSV_MAX_BYTES / (1024 * 1024));
        return table;
    }
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = device.read(buffer, sizeof buffer);
        if (got < 0) {
            table.error = device.errorString();
            return table;
        }
        if (got == 0)
            break;
        // Tested before appending, so `bytes` never grows past the limit even if the file grows
        // during the read. It also keeps the sizes within int for the parser.
        if (bytes.size() + got > CSV_MAX_BYTES) {
            table.error =
                QString("the file is larger than %1 MB").arg(CSV_MAX_BYTES / (1024 * 1024));
            return table;
        }
        bytes.append(buffer, int(got));
    }
    return parse_csv(bytes);
}

CsvTable read_csv_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CsvTable table;
        table.error = file.errorString();
        return table;
    }
    return read_csv(file);
}
