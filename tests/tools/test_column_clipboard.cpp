/*
 * Checks the small rules behind copying and pasting a table column: which column offers a tag,
 * which fields can fill another, what lands on the clipboard and what the messages say. The
 * functions under test take plain values and return text or lists, so no window or real clipboard
 * is involved. Most slots are driven by rows from their _data twin, while the paste messages are
 * compared directly.
 */
#include "tools/column_clipboard.h"

#include <QtTest>

class TestColumnClipboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Column 0 holds the check boxes and column 1 the file name, so tag column n is entry n - 2 of
    // the list: column 3 reads entry 1, "Artist". With six entries the last valid column is 7.
    // Album artist, album and genre are real columns too but give an empty tag.
    void column_menu_tag_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("tag");
        QTest::newRow("check boxes") << 0 << QString();
        QTest::newRow("file name") << 1 << QString("Filename");
        QTest::newRow("album artist") << 2 << QString();
        QTest::newRow("artist") << 3 << QString("Artist");
        QTest::newRow("album") << 4 << QString();
        QTest::newRow("title") << 5 << QString("Title");
        QTest::newRow("composer") << 6 << QString("Composer");
        QTest::newRow("genre") << 7 << QString();
        QTest::newRow("past the tag columns") << 8 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void column_menu_tag() {
        QFETCH(int, column);
        QFETCH(QString, tag);
        // The table's tag columns as a reordered settings file may give them.
        const QStringList tag_columns = {"AlbumArtist", "Artist",   "Album",
                                         "Title",       "Composer", "Genre"};
        // The leading :: reaches the free function; without it the name would resolve to this
        // slot, which takes no arguments.
        QCOMPARE(::column_menu_tag(column, tag_columns), tag);
    }

    void copy_from_sources_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("sources");
        // Each of the three name fields offers the other two, in the fixed order AlbumArtist,
        // Artist, Composer.
        QTest::newRow("album artist") << "AlbumArtist" << QStringList{"Artist", "Composer"};
        QTest::newRow("artist") << "Artist" << QStringList{"AlbumArtist", "Composer"};
        QTest::newRow("composer") << "Composer" << QStringList{"AlbumArtist", "Artist"};
        QTest::newRow("title has none") << "Title" << QStringList{};
    }
    void copy_from_sources() {
        QFETCH(QString, field);
        QFETCH(QStringList, sources);
        QCOMPARE(::copy_from_sources(field), sources);
    }

    void column_copy_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("all the same") << QStringList{"Band", "Band", "Band"} << "Band"
                                      << "Copied Artist: Band";
        // Equal values collapse into one even when they are empty, so two empty cells give an
        // empty text and not a line break.
        QTest::newRow("all empty") << QStringList{"", ""} << ""
                                   << "Copied Artist: ";
        // As soon as values differ, each keeps its own line, the empty one included, so that line
        // n still belongs to file n.
        QTest::newRow("differ") << QStringList{"A", "", "B"} << "A\n\nB"
                                << "Copied 3 Artist value(s) to clipboard";
        // The status counts values, not lines: two values here make three lines of text.
        QTest::newRow("value with a line break") << QStringList{"one\ntwo", "x"} << "one\ntwo\nx"
                                                 << "Copied 2 Artist value(s) to clipboard";
    }
    void column_copy() {
        QFETCH(QStringList, values);
        QFETCH(QString, text);
        QFETCH(QString, status);
        const ColumnCopy copy = ::column_copy(values, "Artist");
        QCOMPARE(copy.text, text);
        QCOMPARE(copy.status, status);
    }

    void paste_texts() {
        QCOMPARE(paste_mismatch_text(1, 10),
                 QString("Clipboard has 1 line(s) but 10 file(s) are loaded.\n\n"
                         "Paste the first 1 line(s)?"));
        // The number offered is the smaller of the two counts, 3 of 12 lines here and 1 line for
        // 10 files above.
        QCOMPARE(paste_mismatch_text(12, 3),
                 QString("Clipboard has 12 line(s) but 3 file(s) are loaded.\n\n"
                         "Paste the first 3 line(s)?"));
        QStringList errors;
        for (int i = 1; i <= 7; ++i)
            errors << QString("f%1.mp3: Permission denied").arg(i);
        // A paste names at most five failures and says nothing of the rest.
        QCOMPARE(paste_error_text(3, 10, errors),
                 QString("Pasted 3 of 10 value(s).\n\nErrors:\n") + errors.mid(0, 5).join('\n'));
    }
};

QTEST_APPLESS_MAIN(TestColumnClipboard)
#include "test_column_clipboard.moc"
