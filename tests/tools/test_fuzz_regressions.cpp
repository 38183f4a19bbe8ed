// Inputs that once broke the batch-tool readers under the fuzz targets
// (tests/data/fuzz/<target>/), replayed through the targets' own checks, and the faults behind
// them pinned down case by case.

#include "fixtures.h"
#include "fuzz_checks.h"
#include "fuzz_rows.h"
#include "tools/csv_codec.h"

#include <QDir>
#include <QtTest>

class TestFuzzRegressions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replay_data() { add_fuzz_rows({"csv", "filename_pattern"}); }
    void replay() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const QByteArray input = fixtures::read(path);
        const QString problem = target == QLatin1String("csv")
                                    ? fuzz_checks::csv(input)
                                    : fuzz_checks::filename_pattern(input);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Only the first byte-order mark of a file is the mark; one after it is the first field's
    // text, which an export writes after its own mark.
    void byte_order_mark_in_the_first_field_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("first");
        const QString mark(QChar(0xFEFF));
        QTest::newRow("mark only") << CSV_BOM + "a,b\r\n"
                                   << "a";
        QTest::newRow("mark, then a mark in the field") << CSV_BOM + CSV_BOM + "a,b\r\n"
                                                        << mark + "a";
        QTest::newRow("four marks") << CSV_BOM + CSV_BOM + CSV_BOM + CSV_BOM << mark + mark + mark;
        QTest::newRow("no mark, quoted mark in the field") << "\"" + CSV_BOM + "\"\r\n" << mark;
        QTest::newRow("exported") << CSV_BOM + csv_record({mark + "x", "y"}) << mark + "x";
    }
    void byte_order_mark_in_the_first_field() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, first);
        const CsvTable table = parse_csv(bytes);
        QVERIFY2(table.ok(), qPrintable(table.error));
        QVERIFY(!table.records.empty() && !table.records.front().isEmpty());
        QCOMPARE(table.records.front().front(), first);
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
