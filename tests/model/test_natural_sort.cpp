/*
 * Feeds pairs of file names to natural_sort_key and compare_natural and checks only the sign of
 * the answer, then looks at the key itself and at natural_sort on a whole list. Qt Test runs
 * compares once for each row of compares_data, and each row is checked in both directions. The
 * rows rest on the key's shape, text and number parts with text at both ends, which
 * key_starts_and_ends_with_text pins down.
 */
#include "model/natural_sort.h"

#include <QtTest>

class TestNaturalSort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compares_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected"); // sign of compare(a, b)
        QTest::newRow("numbers by value") << "track 2.flac"
                                          << "track 10.flac" << -1;
        QTest::newRow("letter case ignored") << "B.mp3"
                                             << "b.mp3" << 0;
        QTest::newRow("leading zeros ignored") << "a01.mp3"
                                               << "a1.mp3" << 0;
        // The folders are in the opposite order to the names, so -1 can only come from t1 against
        // t2.
        QTest::newRow("folder ignored") << "/z/a/t1.mp3"
                                        << "/a/z/t2.mp3" << -1;
#ifdef Q_OS_WIN
        QTest::newRow("windows folder ignored") << "C:\\z\\t1.mp3"
                                                << "C:\\a\\t2.mp3" << -1;
#else
        // Elsewhere a backslash is part of the name: "c:\z\t1.mp3" after "c:\a\t2.mp3".
        QTest::newRow("backslash is no separator") << "/x/C:\\z\\t1.mp3"
                                                   << "/x/C:\\a\\t2.mp3" << 1;
#endif
        QTest::newRow("full-width digits by value")
            << QString::fromUtf8("t\xEF\xBC\x92.mp3")             // t２
            << QString::fromUtf8("t\xEF\xBC\x91\xEF\xBC\x90.mp3") // t１０
            << -1;
        QTest::newRow("full-width equals ascii")
            << QString::fromUtf8("t\xEF\xBC\x93.mp3") << "t3.mp3" << 0;
        // The key of "1 intro.mp3" opens with an empty text part, which sorts before "a"; no
        // special rule for digits is needed.
        QTest::newRow("digit first before text first") << "1 intro.mp3"
                                                       << "a.mp3" << -1;
        // After the equal number 1 the empty closing text of "t1" meets "a" and sorts first.
        QTest::newRow("shorter key first") << "t1"
                                           << "t1a" << -1;
        // Full lower-casing: a word-final capital sigma becomes the final form, which sorts
        // before the medial one; before ".mp3" it is not word-final (the full stop is passed
        // over and a letter follows).
        QTest::newRow("final sigma")
            << QString::fromUtf8("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 1.mp3") // ΟΔΟΣ 1.mp3
            << QString::fromUtf8("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 1.mp3") // οδος 1.mp3
            << 0;
        QTest::newRow("final before medial sigma")
            << QString::fromUtf8("\xCE\x9F\xCE\xA3 1.mp3") // ΟΣ 1.mp3
            << QString::fromUtf8("\xCE\xBF\xCF\x83 1.mp3") // οσ 1.mp3
            << -1;
        QTest::newRow("sigma before the extension is medial")
            << QString::fromUtf8("\xCE\x9F\xCE\xA3.mp3") // ΟΣ.mp3
            << QString::fromUtf8("\xCE\xBF\xCF\x83.mp3") // οσ.mp3
            << 0;
        QTest::newRow("dotted capital I")
            << QString::fromUtf8("\xC4\xB0.mp3") << QString::fromUtf8("i\xCC\x87.mp3") << 0;
        // Both values are beyond 64 bits (the largest is 18446744073709551615), so numbers cannot
        // be compared by converting them to an integer.
        QTest::newRow("huge numbers") << "t99999999999999999999.mp3"
                                      << "t100000000000000000000.mp3" << -1;
        // In UTF-16 the second name starts with the surrogate 0xD83C, which is below 0xE000;
        // comparing QChar by QChar would turn this order round.
        QTest::newRow("text by code point, outside BMP after private use")
            << QString::fromUtf8("\xEE\x80\x80.mp3")     // U+E000
            << QString::fromUtf8("\xF0\x9F\x8E\xB5.mp3") // U+1F3B5
            << -1;
    }
    void compares() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        const int c = compare_natural(natural_sort_key(a), natural_sort_key(b));
        QCOMPARE((c > 0) - (c < 0), expected);
        // Swapping the arguments must flip the sign, and equal keys must stay equal; a sort relies
        // on that.
        const int back = compare_natural(natural_sort_key(b), natural_sort_key(a));
        QCOMPARE((back > 0) - (back < 0), -expected);
    }

    void key_starts_and_ends_with_text() {
        // Splits into "", "7" and ".flac": the leading zero is gone and the number sits between
        // two texts.
        const NaturalSortKey key = natural_sort_key("07.flac");
        QCOMPARE(int(key.parts.size()), 3);
        QVERIFY(!key.parts[0].is_number);
        QCOMPARE(key.parts[0].text, QString());
        QCOMPARE(key.parts[1].text, QString("7"));
        QCOMPARE(key.parts[2].text, QString(".flac"));
        const NaturalSortKey ends = natural_sort_key("take 5");
        QCOMPARE(ends.parts.back().text, QString());
    }

    void sort_is_natural_and_stable() {
        QStringList paths{"/x/t10.mp3", "/x/t2.mp3", "/b/T1.mp3", "/a/t1.mp3", "/x/t01.mp3"};
        natural_sort(paths);
        // Equal keys (T1, t1, t01) keep the order they were given in.
        QCOMPARE(paths,
                 QStringList({"/b/T1.mp3", "/a/t1.mp3", "/x/t01.mp3", "/x/t2.mp3", "/x/t10.mp3"}));
    }
};

QTEST_GUILESS_MAIN(TestNaturalSort)
#include "test_natural_sort.moc"
