/*
 * Fixes the CSV dialect from both sides: the exact bytes csv_record writes and the records
 * parse_csv builds from files of other origins. The reader accepts UTF-8 with or without a
 * byte-order mark and UTF-16 with one, and takes CR LF, LF or a lone CR as a line end. Input it
 * refuses yields an error text and no records. Round trips, large inputs and the device and file
 * readers complete the picture.
 */
#include "tools/csv_codec.h"

#include <QBuffer>
#include <QtTest>

using Records = QList<QStringList>;

namespace {

// Copies the records into the list type the test columns use, so both sides of a QCOMPARE have the
// same type.
Records records_of(const CsvTable& table) {
    return Records(table.records.begin(), table.records.end());
}

} // namespace

class TestCsvCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A field is quoted only when it holds a comma, a quote, a line feed or a carriage return, and
    // each record ends in CR LF. Spaces, semicolons and single quotes do not call for quoting.
    void writes_the_dialect_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain fields bare")
            << QStringList{"1", "a b", ""} << QByteArray("1,a b,\r\n");
        QTest::newRow("comma quoted") << QStringList{"a,b", "c"} << QByteArray("\"a,b\",c\r\n");
        // The three quotes at the end are the doubled inner quote followed by the closing one.
        QTest::newRow("quote doubled")
            << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
        QTest::newRow("line feed quoted") << QStringList{"a\nb"} << QByteArray("\"a\nb\"\r\n");
        QTest::newRow("carriage return quoted")
            << QStringList{"a\rb", "x"} << QByteArray("\"a\rb\",x\r\n");
        QTest::newRow("spaces and semicolons stay bare")
            << QStringList{" a ", "b;c", "'q'"} << QByteArray(" a ,b;c,'q'\r\n");
        QTest::newRow("UTF-8") << QStringList{"Björk", "東京"}
                               << QByteArray("Bj\xC3\xB6rk,\xE6\x9D\xB1\xE4\xBA\xAC\r\n");
        QTest::newRow("only empty fields") << QStringList{"", ""} << QByteArray(",\r\n");
    }
    void writes_the_dialect() {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, bytes);
        QCOMPARE(csv_record(fields), bytes);
    }

    void reads_records_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Records>("records");
        // Shared by the rows that differ only in line ends or byte-order mark, so they must all
        // parse to the very same records.
        const Records two{{"No", "Filename"}, {"1", "a.mp3"}};
        QTest::newRow("CR LF") << QByteArray("No,Filename\r\n1,a.mp3\r\n") << two;
        QTest::newRow("with BOM") << QByteArray("\xEF\xBB\xBFNo,Filename\r\n1,a.mp3\r\n") << two;
        QTest::newRow("LF only") << QByteArray("No,Filename\n1,a.mp3\n") << two;
        QTest::newRow("lone CR") << QByteArray("No,Filename\r1,a.mp3\r") << two;
        QTest::newRow("no final line break") << QByteArray("No,Filename\r\n1,a.mp3") << two;
        QTest::newRow("quoted CR LF becomes LF")
            << QByteArray("\"a\r\nb\",c\r\n") << Records{{"a\nb", "c"}};
        // Line breaks inside quotes are normalised to LF. A value with a lone CR is written
        // unchanged by csv_record and so comes back with LF, which is why the round trip below
        // uses LF only.
        QTest::newRow("quoted lone CR becomes LF")
            << QByteArray("\"a\rb\"\r\n") << Records{{"a\nb"}};
        QTest::newRow("quoted LF kept") << QByteArray("\"a\nb\"\n") << Records{{"a\nb"}};
        QTest::newRow("doubled quotes")
            << QByteArray("\"x \"\"y\"\" z\",\"\"\r\n") << Records{{"x \"y\" z", ""}};
        QTest::newRow("quoted comma") << QByteArray("\"a,b\",c\r\n") << Records{{"a,b", "c"}};
        // An empty record is kept, so a blank line stays distinct from a line with one empty
        // field; the import in the CSV tag tests passes over it without a report.
        QTest::newRow("blank line has no fields")
            << QByteArray("a\r\n\r\nb\r\n") << Records{{"a"}, {}, {"b"}};
        QTest::newRow("trailing comma gives an empty field")
            << QByteArray("a,\r\n") << Records{{"a", ""}};
        QTest::newRow("white space kept") << QByteArray(" a , b \r\n") << Records{{" a ", " b "}};
        // A quote opens a quoted field only at the field's start; later in a bare field it is an
        // ordinary character.
        QTest::newRow("quote inside a bare field is text")
            << QByteArray("ab\"c,d\r\n") << Records{{"ab\"c", "d"}};
        QTest::newRow("text after a closing quote joins the field")
            << QByteArray("\"ab\"c,d\r\n") << Records{{"abc", "d"}};
        QTest::newRow("empty file") << QByteArray() << Records{};
        QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << Records{};
        QTest::newRow("header only")
            << QByteArray("No,Filename,Title\r\n") << Records{{"No", "Filename", "Title"}};
        // "Unicode text" as spreadsheet programs save it: UTF-16 with its byte-order mark.
        const QString text = QStringLiteral("No,Filename\r\n1,\"Bj\u00F6rk \U0001F3B5.mp3\"\r\n");
        const Records unicode{{"No", "Filename"},
                              {"1", QStringLiteral("Bj\u00F6rk \U0001F3B5.mp3")}};
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        // The loop walks UTF-16 units, not characters, so U+1F3B5 goes out as its two surrogates.
        // For ö, U+00F6, the little-endian text gets F6 00 and the big-endian one 00 F6.
        for (const QChar c : text) {
            le += char(c.unicode() & 0xFF);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16 little-endian with BOM") << le << unicode;
        QTest::newRow("UTF-16 big-endian with BOM") << be << unicode;
        // Only the first mark is taken off. The literal is split because an "a" directly after
        // \xFE would be read as another hex digit, and the length 6 is spelled out because the
        // data contains a zero byte.
        QTest::newRow("UTF-16: a second mark is text") << QByteArray("\xFF\xFE\xFF\xFE"
                                                                     "a\0",
                                                                     6)
                                                       << Records{{QStringLiteral("\uFEFFa")}};
        QTest::newRow("as a spreadsheet saves it: no BOM, LF, quotes around text")
            << QByteArray("\"No\",\"Filename\",\"Title\"\n1,\"a.mp3\",\"Line one\nLine two\"\n")
            << Records{{"No", "Filename", "Title"}, {"1", "a.mp3", "Line one\nLine two"}};
    }
    void reads_records() {
        QFETCH(QByteArray, bytes);
        QFETCH(Records, records);
        const CsvTable table = parse_csv(bytes);
        // Prints the parser's own message on failure, which a plain comparison of records would
        // hide.
        QVERIFY2(table.ok(), qPrintable(table.error));
        QCOMPARE(records_of(table), records);
    }

    void refuses_what_is_not_a_csv_text_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("Latin-1 text") << QByteArray("No,Filename\r\n1,Bj\xF6rk.mp3\r\n")
                                      << "the file is not UTF-8 text (byte 0xF6 on line 2)";
        // C0 AF would spell "/" in two bytes, a form UTF-8 forbids, so a lenient decoder would
        // fail here.
        QTest::newRow("overlong slash")
            << QByteArray("a\xC0\xAF") << "the file is not UTF-8 text (byte 0xC0 on line 1)";
        QTest::newRow("surrogate") << QByteArray("a\n\n\xED\xA0\x80")
                                   << "the file is not UTF-8 text (byte 0xED on line 3)";
        // A sequence broken off by the end of the file is reported by its lead byte, E6, not by
        // the last byte present.
        QTest::newRow("cut short at the end")
            << QByteArray("abc\xE6\x9D") << "the file is not UTF-8 text (byte 0xE6 on line 1)";
        // The explicit length keeps the bytes after the NUL: 13 for the header line and 7 for the
        // row make 20.
        QTest::newRow("NUL byte")
            << QByteArray("No,Filename\r\n1,a\0b\r\n", 20)
            << "the file holds a NUL byte on line 2, so it is not a text file";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << "the file holds a NUL byte on line 3, so it is not a text file";
        QTest::newRow("UTF-16 cut in a character")
            << QByteArray("\xFF\xFEN\0o", 5)
            << "the file is UTF-16 text cut short (an odd number of bytes)";
        // The middle unit is D800 in little-endian order, a high surrogate followed by "b" instead
        // of a low one.
        QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xFF\xFE"
                                                             "a\0\x00\xD8"
                                                             "b\0",
                                                             8)
                                               << "the file is not valid UTF-16 text";
        QTest::newRow("UTF-16 with a NUL character")
            << QByteArray("\xFF\xFE"
                          "a\0\n\0\0\0",
                          8)
            << "the file holds a NUL byte on line 2, so it is not a text file";
        // The open quote swallows the rest of the file, so the message gives the line where the
        // field began, which is where a user can mend it.
        QTest::newRow("unclosed quote")
            << QByteArray("No,Filename\r\n1,\"a.mp3,Title\r\n2,b.mp3\r\n")
            << "a quoted field that starts on line 2 is never closed";
    }
    void refuses_what_is_not_a_csv_text() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const CsvTable table = parse_csv(bytes);
        QCOMPARE(table.error, error);
        // The caller gets no records at all, not even the rows that parsed before the error.
        QVERIFY(table.records.empty());
    }

    // What the writer writes, the reader gives back, for every kind of value.
    void round_trip() {
        const Records records{{"No", "Filename", "Title", "Comment"},
                              {"1", "a,b.mp3", "\"quoted\"", "line\none"},
                              {"2", "", "", ",,,"},
                              {"3", "Ünïcödé ♫.flac", " padded ", "\"\"\n\"\""}};
        // The mark goes in once, before the first record; csv_record does not add it.
        QByteArray bytes = CSV_BOM;
        for (const QStringList& r : records)
            bytes += csv_record(r);
        const CsvTable table = parse_csv(bytes);
        QVERIFY(table.ok());
        QCOMPARE(records_of(table), records);
    }

    void big_inputs() {
        // A cell of a million characters and a row of 10,000 fields come back whole.
        const QString huge(1000000, QChar('x'));
        QStringList wide;
        for (int i = 0; i < 10000; ++i)
            wide << QString::number(i);
        // The cell holds 2,000,002 characters. The comma and quote in its middle force quoting and
        // doubling, so the slow path is exercised as well as the length.
        const QByteArray bytes = csv_record({"1", huge + ",\"" + huge}) + csv_record(wide);
        const CsvTable table = parse_csv(bytes);
        QVERIFY(table.ok());
        QCOMPARE(int(table.records.size()), 2);
        QCOMPARE(table.records[0][1], huge + ",\"" + huge);
        QCOMPARE(table.records[1], wide);
    }

    void reads_a_device_to_its_end() {
        QByteArray bytes("skipped\r\nNo,Filename\r\n");
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // "skipped" and its CR LF are 9 bytes, so reading starts at the header; this shows that
        // read_csv goes on from the current position and does not rewind.
        buffer.seek(9);
        const CsvTable table = read_csv(buffer);
        QVERIFY(table.ok());
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(records_of(table), (Records{{"No", "Filename"}}));
    }

    void missing_file_is_an_error() {
        // Failure to open is reported through the same error field as a parse failure, so callers
        // need a single check of ok().
        const CsvTable table = read_csv_file("/nonexistent/folder/x.csv");
        QVERIFY(!table.ok());
        QVERIFY(table.records.empty());
    }
};

QTEST_APPLESS_MAIN(TestCsvCodec)
#include "test_csv_codec.moc"
