/*
 * Checks split_lines against a table of break characters and their combinations. A break ends a
 * line rather than separating two, so text after the last break forms a line but a break at the
 * very end adds none.
 */
#include "tools/line_split.h"

#include <QtTest>

class TestLineSplit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splits_like_a_text_editor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one line") << QString("a") << QStringList{"a"};
        QTest::newRow("only a break") << QString("\n") << QStringList{""};
        QTest::newRow("trailing break adds nothing") << QString("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("empty line kept") << QString("a\n\nb") << QStringList{"a", "", "b"};
        // The first break ends "a" and the second ends an empty line; nothing follows, so there is
        // no third entry.
        QTest::newRow("two trailing breaks") << QString("a\n\n") << QStringList{"a", ""};
        QTest::newRow("CR LF is one break") << QString("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF CR is two breaks") << QString("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("lone CR") << QString("a\rb") << QStringList{"a", "b"};
        // The first CR stands alone and ends "a"; the second joins the LF and ends the empty line.
        QTest::newRow("CR CR LF") << QString("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("spaces kept") << QString(" a \n b ") << QStringList{" a ", " b "};
        QTest::newRow("tab is no break") << QString("a\tb") << QStringList{"a\tb"};
        // The literals are split after \x1f because a hex escape would take the following b as
        // another digit.
        QTest::newRow("unit separator 1F is no break") << QString("a\x1f"
                                                                  "b")
                                                       << QStringList{"a\x1f"
                                                                      "b"};
        const struct {
            const char* name;
            char16_t c;
        } breaks[] = {{"VT", 0x0B},    {"FF", 0x0C},     {"FS 1C", 0x1C},     {"GS 1D", 0x1D},
                      {"RS 1E", 0x1E}, {"NEL 85", 0x85}, {"LS 2028", 0x2028}, {"PS 2029", 0x2029}};
        // The separator also closes the text, so each character is tested both between lines and
        // as a trailing break.
        for (const auto& b : breaks) {
            const QString sep(QChar(b.c));
            QTest::newRow(b.name) << QString("x" + sep + "y" + sep) << QStringList{"x", "y"};
        }
        QTest::newRow("mixed breaks") << QString::fromUtf16(u"1\u20282\r\n3\u00854\f\f5")
                                      << QStringList{"1", "2", "3", "4", "", "5"};
    }
    void splits_like_a_text_editor() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(split_lines(text), lines);
    }
};

QTEST_APPLESS_MAIN(TestLineSplit)
#include "test_line_split.moc"
