/*
 * Checks the text rules of a table: how a tag value is shortened for display, how text is lowered
 * in full Unicode, and how a row's cells are matched against a filter. Each check is a data
 * function that fills rows and a slot of the same name that Qt Test runs once per row. Characters
 * outside ASCII are written as UTF-8 bytes, so the cases do not depend on the encoding of the
 * source.
 */
#include "text/table_text.h"

#include <QtTest>

class TestTableText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shown_value_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const QString thirty(30, 'c');
        // 27 plus 4 makes 31 characters, one over the limit. The cut form is the first 27 and
        // three dots, 30 in all, and the distinct ending "bcde" shows that nothing of it survives.
        const QString thirty_one = QString(27, 'a') + "bcde";
        QTest::newRow("comment of 30 whole") << "comment" << thirty << thirty;
        QTest::newRow("comment of 31 cut") << "comment" << thirty_one << QString(27, 'a') + "...";
        // The same 31 characters under another key stay whole, so the limit belongs to the comment
        // alone.
        QTest::newRow("other tags whole") << "title" << thirty_one << thirty_one;
        // 31 characters of which the emoji are two UTF-16 units each: no pair split.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5");
        // 31 emoji are 62 UTF-16 units. The expected cut keeps 27 emoji, or 54 units; cutting at
        // 27 units would end in the middle of a surrogate pair.
        QString long_emoji;
        for (int i = 0; i < 31; ++i)
            long_emoji += emoji;
        QString cut;
        for (int i = 0; i < 27; ++i)
            cut += emoji;
        QTest::newRow("characters, not units") << "comment" << long_emoji << cut + "...";
        QString short_emoji;
        for (int i = 0; i < 20; ++i)
            short_emoji += emoji;
        QTest::newRow("20 emoji are 40 units but shown whole")
            << "comment" << short_emoji << short_emoji;
    }
    void shown_value() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(shown_tag_value(key, value), shown);
    }

    void lower_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lowered");
        QTest::newRow("ascii") << "Live AT Home"
                               << "live at home";
        // U+0130 lowers to a plain i followed by the combining dot U+0307, so the result can be
        // longer than the input. Lowering one unit to one unit cannot give this.
        QTest::newRow("dotted capital I becomes two characters")
            << QString::fromUtf8("\xC4\xB0") << QString::fromUtf8("i\xCC\x87");
        // ΟΔΟΣ ΑΣ. Σ ΑΣΒ ΑΣ.Β ΑΣ' -> οδος ας. σ ασβ ασ.β ας': final at a word's end, also
        // before a full stop and a blank; medial alone, inside a word, and where a full stop
        // (passed over) is followed by a letter.
        QTest::newRow("sigma by position")
            << QString::fromUtf8(
                   "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\x91\xCE\xA3. \xCE\xA3 "
                   "\xCE\x91\xCE\xA3\xCE\x92 \xCE\x91\xCE\xA3.\xCE\x92 \xCE\x91\xCE\xA3'")
            << QString::fromUtf8(
                   "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 \xCE\xB1\xCF\x82. \xCF\x83 "
                   "\xCE\xB1\xCF\x83\xCE\xB2 \xCE\xB1\xCF\x83.\xCE\xB2 \xCE\xB1\xCF\x82'");
        // The combining accent U+0301 between sigma and beta is passed over when looking for a
        // following letter, so the sigma is not at the word's end.
        QTest::newRow("sigma before an accent and a letter is medial")
            << QString::fromUtf8("\xCE\x91\xCE\xA3\xCC\x81\xCE\x92")
            << QString::fromUtf8("\xCE\xB1\xCF\x83\xCC\x81\xCE\xB2");
    }
    void lower() {
        QFETCH(QString, text);
        QFETCH(QString, lowered);
        QCOMPARE(full_lower(text), lowered);
    }

    void filter_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("match");
        QTest::newRow("empty filter") << QStringList{"x"} << "" << true;
        QTest::newRow("any case") << QStringList{"a.mp3", "LIVE at Home"} << "live" << true;
        QTest::newRow("no match") << QStringList{"a.mp3", "Studio"} << "live" << false;
        // The joined cells would read "live", but a match has to lie within one cell.
        QTest::newRow("not across cells") << QStringList{"li", "ve"} << "live" << false;
        // A Greek word typed with its final sigma finds the same word in capitals.
        QTest::newRow("final sigma")
            << QStringList{QString::fromUtf8("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3")}
            << QString::fromUtf8("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82") << true;
        QTest::newRow("unicode lowering") << QStringList{QString::fromUtf8("\xC3\x84RGER")}
                                          << QString::fromUtf8("\xC3\xA4rger") << true;
    }
    void filter() {
        QFETCH(QStringList, cells);
        QFETCH(QString, filter);
        QFETCH(bool, match);
        // The filter is handed over already lowered, while the cells keep their case, so the
        // lowering of cells is left to the function under test. Both sides need the same rules, or
        // the final sigma row would not match.
        QCOMPARE(cells_match_filter(cells, full_lower(filter)), match);
    }
};

QTEST_GUILESS_MAIN(TestTableText)
#include "test_table_text.moc"
