/*
 * Checks the text rules of the table: how a tag value is shown in a cell and whether a row's cells
 * match a filter. Both are plain functions called with literal data, one row per rule. The two
 * tests share no state.
 */
#include "model/table_text.h"

#include <QtTest>

class TestTableText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shown_value_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const QString thirty(30, 'c');
        // 27 + 4 = 31 characters, one over the limit. The cut keeps 27 and adds three dots, which
        // makes 30 again.
        const QString thirty_one = QString(27, 'a') + "bcde";
        QTest::newRow("comment of 30 whole") << "comment" << thirty << thirty;
        QTest::newRow("comment of 31 cut") << "comment" << thirty_one << QString(27, 'a') + "...";
        QTest::newRow("other tags whole") << "title" << thirty_one << thirty_one;
        // 31 characters of which the emoji are two UTF-16 units each: no pair split.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5");
        QString long_emoji;
        for (int i = 0; i < 31; ++i)
            long_emoji += emoji;
        QString cut;
        for (int i = 0; i < 27; ++i)
            cut += emoji;
        QTest::newRow("characters, not units") << "comment" << long_emoji << cut + "...";
        QString short_emoji;
        // Counted in UTF-16 units these 20 characters would be 40 and get cut, so the limit has to
        // count whole characters.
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

    void filter_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("match");
        QTest::newRow("empty filter") << QStringList{"x"} << "" << true;
        QTest::newRow("any case") << QStringList{"a.mp3", "LIVE at Home"} << "live" << true;
        QTest::newRow("no match") << QStringList{"a.mp3", "Studio"} << "live" << false;
        // Joined, the cells would read "live"; a match must lie within one cell.
        QTest::newRow("not across cells") << QStringList{"li", "ve"} << "live" << false;
        QTest::newRow("unicode lowering") << QStringList{QString::fromUtf8("\xC3\x84RGER")}
                                          << QString::fromUtf8("\xC3\xA4rger") << true;
    }
    void filter() {
        QFETCH(QStringList, cells);
        QFETCH(QString, filter);
        QFETCH(bool, match);
        // The filter is lowered here, before the call, while the cells go in with their case
        // unchanged.
        QCOMPARE(cells_match_filter(cells, filter.toLower()), match);
    }
};

QTEST_GUILESS_MAIN(TestTableText)
#include "test_table_text.moc"
