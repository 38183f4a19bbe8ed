// Track numbers counted through the targets.

#include "tools/numbering.h"

#include <QtTest>

class TestNumbering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Texts follow start + index * step, with index counting through the list of extensions; zero
    // padding is then decided for each file.
    void texts_data() {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("zero_pad");
        QTest::addColumn<QStringList>("expected");
        const QStringList five{".mp3", ".mp3", ".flac", ".wav", ".mp3"};
        QTest::newRow("odd, padded")
            << five << 1 << 2 << true << QStringList{"01", "03", "05", "07", "09"};
        QTest::newRow("odd, plain")
            << five << 1 << 2 << false << QStringList{"1", "3", "5", "7", "9"};
        // Padding fills up to two digits only. It does not widen 98 and 99 to match the three
        // digits of 100.
        QTest::newRow("past 99") << QStringList{".mp3", ".mp3", ".mp3"} << 98 << 1 << true
                                 << QStringList{"98", "99", "100"};
        // The .m4a file still uses up its number: it gets "2" without the zero, and the next file
        // goes on with "03".
        QTest::newRow("m4a keeps no zero") << QStringList{".mp3", ".m4a", ".flac", ".wav"} << 1 << 1
                                           << true << QStringList{"01", "2", "03", "04"};
        QTest::newRow("no files") << QStringList{} << 1 << 1 << true << QStringList{};
        // The second text is 9999 + 100 = 10099, so five digits must come through uncut.
        QTest::newRow("largest inputs")
            << QStringList{".mp3", ".mp3"} << 9999 << 100 << true << QStringList{"9999", "10099"};
    }
    void texts() {
        QFETCH(QStringList, extensions);
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(bool, zero_pad);
        QFETCH(QStringList, expected);
        // The braces fill the options by position. start and step are both int, so swapping them
        // would still compile.
        QCOMPARE(numbering_texts(extensions, {start, step, zero_pad}), expected);
    }

    // The note needs both conditions: padding switched on and at least one .m4a among the
    // extensions.
    void m4a_note() {
        QVERIFY(m4a_loses_padding({".mp3", ".m4a"}, true));
        QVERIFY(!m4a_loses_padding({".mp3", ".m4a"}, false));
        QVERIFY(!m4a_loses_padding({".mp3", ".flac"}, true));
    }
};

QTEST_APPLESS_MAIN(TestNumbering)
#include "test_numbering.moc"
