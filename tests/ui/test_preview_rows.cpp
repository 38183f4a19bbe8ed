// Long previews make their rows as they are needed: the rows on screen and those the column
// fitting reads at once, the rest from the event loop. Whatever order they come in, the table
// must end up as one made all at once, and never hold a row of an earlier fill.

#include "table_text.h"
#include "ui/dialogs/tool_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace {

const QStringList kHeaders = {"Name", "Before", "After"};

// Every kind of cell a preview shows, a missing one included, varying from row to row.
ToolDialog::PreviewRow sample_row(const QString& tag, int row) {
    const QString name = QString("%1 file %2").arg(tag).arg(row);
    QTableWidgetItem* after = nullptr;
    switch (row % 4) {
    case 0:
        after = changed_cell(QString("%1 new %2").arg(tag).arg(row));
        break;
    case 1:
        after = problem_cell("[No Match]");
        break;
    case 2:
        after = problem_cell(name, "Conflict: duplicate target filename");
        break;
    case 3:
        break;
    }
    return {preview_cell(name), preview_cell(QString("%1 old %2").arg(tag).arg(row)), after};
}

class RowsDialog : public ToolDialog {
public:
    RowsDialog() : ToolDialog("Rows", QSize(640, 480), "Do It", nullptr) {
        preview_table->setColumnCount(kHeaders.size());
        preview_table->setHorizontalHeaderLabels(kHeaders);
    }
    void fill(int rows, const QString& tag = "a") {
        fill_preview(rows, [tag](int row) { return sample_row(tag, row); });
    }
    void fill_texts(const QStringList& texts) {
        fill_preview(texts.size(),
                     [texts](int row) { return PreviewRow{preview_cell(texts[row])}; }, {"A"});
    }
    // The reference: every row made before the table is shown.
    void fill_at_once(int rows, const QString& tag = "a") {
        begin_preview_fill(rows);
        for (int row = 0; row < rows; ++row) {
            const PreviewRow cells = sample_row(tag, row);
            for (int column = 0; column < int(cells.size()); ++column)
                if (cells[size_t(column)])
                    set_cell(row, column, cells[size_t(column)]);
        }
        end_preview_fill();
    }
    using ToolDialog::clear_preview;
};

// A cell as a line: text, colours and tool tip.
QString cell_line(const QTableWidgetItem* item) {
    if (!item)
        return "<none>";
    return QString("%1 changed=%2 problem=%3 tip=%4")
        .arg(item->text())
        .arg(is_changed_cell(item))
        .arg(is_problem_cell(item))
        .arg(item->toolTip());
}

QStringList cell_lines(const QTableWidget* table) {
    QStringList lines;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            lines << QString("%1,%2 %3").arg(r).arg(c).arg(cell_line(table->item(r, c)));
    return lines;
}

bool row_made(const QTableWidget* table, int row) {
    return table->item(row, 0) != nullptr;
}

// Lets the event loop make the remaining rows; the table's own work, not a time, ends it.
void process_until_made(RowsDialog& dialog) {
    QTableWidget* table = dialog.preview_table;
    for (int round = 0; round < 100000 && !row_made(table, table->rowCount() - 1); ++round)
        QApplication::processEvents();
}

const int kRows = 3000;

} // namespace

class TestPreviewRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_on_screen_first_then_all_as_at_once_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("by_events");
        QTest::newRow("shown, event loop") << true << true;
        QTest::newRow("shown, finished") << true << false;
        QTest::newRow("hidden, event loop") << false << true;
        QTest::newRow("hidden, finished") << false << false;
    }
    void rows_on_screen_first_then_all_as_at_once() {
        QFETCH(bool, shown);
        QFETCH(bool, by_events);
        RowsDialog reference;
        reference.fill_at_once(kRows);

        RowsDialog dialog;
        dialog.resize(640, 480);
        if (shown) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        }
        QTableWidget* table = dialog.preview_table;
        dialog.fill(kRows);
        QCOMPARE(table->rowCount(), kRows);
        // The top rows and, when shown, the last row on screen are there; the far end is not.
        QVERIFY(row_made(table, 0));
        QVERIFY(row_made(table, PREVIEW_FIT_ROWS - 1));
        if (shown) {
            const int last_on_screen = table->rowAt(table->viewport()->height() - 1);
            QVERIFY(last_on_screen > 0);
            QVERIFY(row_made(table, last_on_screen));
        }
        QVERIFY(!row_made(table, kRows - 1));
        QVERIFY(!row_made(table, kRows / 2));

        if (by_events)
            process_until_made(dialog);
        else
            dialog.finish_preview_fill();
        QCOMPARE(cell_lines(table), cell_lines(reference.preview_table));
    }

    // A fill that comes before the previous one has made all its rows replaces it entirely.
    void next_fill_drops_the_rows_still_owed_data() {
        QTest::addColumn<int>("next_rows");
        QTest::addColumn<bool>("cleared_between");
        QTest::newRow("as many rows") << kRows << false;
        QTest::newRow("fewer rows") << kRows / 2 << false;
        QTest::newRow("more rows") << kRows + 500 << false;
        QTest::newRow("cleared first") << kRows << true;
    }
    void next_fill_drops_the_rows_still_owed() {
        QFETCH(int, next_rows);
        QFETCH(bool, cleared_between);
        RowsDialog reference;
        reference.fill_at_once(next_rows, "new");

        RowsDialog dialog;
        dialog.resize(640, 480);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.fill(kRows, "old");
        if (cleared_between) {
            dialog.clear_preview();
            QApplication::processEvents();
            QCOMPARE(dialog.preview_table->rowCount(), 0);
        }
        dialog.fill(next_rows, "new");
        process_until_made(dialog);
        QCOMPARE(cell_lines(dialog.preview_table), cell_lines(reference.preview_table));
    }

    // Rows that scroll or grow into view are there at once, before any event is processed.
    void rows_coming_into_view_are_made_at_once() {
        RowsDialog dialog;
        dialog.resize(640, 480);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget* table = dialog.preview_table;
        dialog.fill(kRows);
        table->doItemsLayout(); // the scroll range, without letting the event loop run
        table->scrollToBottom();
        QCOMPARE(table->rowAt(table->viewport()->height() - 1), kRows - 1);
        for (int row = table->rowAt(0); row < kRows; ++row)
            QVERIFY2(row_made(table, row), qPrintable(QString::number(row)));
        QVERIFY(!row_made(table, kRows / 2));
    }

    // More rows on screen than the fitting reads, and more still after a resize: all of them
    // are there at once.
    void rows_growing_into_view_are_made_at_once() {
        RowsDialog dialog;
        dialog.resize(640, 480);
        QTableWidget* table = dialog.preview_table;
        table->verticalHeader()->setMinimumSectionSize(1);
        table->verticalHeader()->setDefaultSectionSize(2);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.fill(kRows);
        const int old_bottom = table->rowAt(table->viewport()->height() - 1);
        QVERIFY(old_bottom > 0);
        dialog.resize(640, 480 + 2 * (PREVIEW_FIT_ROWS + old_bottom));
        const int new_bottom = table->rowAt(table->viewport()->height() - 1);
        QVERIFY(new_bottom >= PREVIEW_FIT_ROWS + old_bottom);
        for (int row = 0; row <= new_bottom; ++row)
            QVERIFY2(row_made(table, row), qPrintable(QString::number(row)));
        QVERIFY(!row_made(table, kRows - 1));
    }

    // The columns are measured on rows made already: the widest text counts wherever it is
    // among the rows the fitting reads.
    void columns_fit_rows_made_first_data() {
        QTest::addColumn<int>("widest_row");
        QTest::addColumn<bool>("shown");
        QTest::newRow("top, shown") << 0 << true;
        QTest::newRow("last fitted, shown") << PREVIEW_FIT_ROWS - 1 << true;
        QTest::newRow("last fitted, hidden") << PREVIEW_FIT_ROWS - 1 << false;
    }
    void columns_fit_rows_made_first() {
        QFETCH(int, widest_row);
        QFETCH(bool, shown);
        RowsDialog dialog;
        dialog.resize(640, 480);
        if (shown) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        }
        QStringList texts;
        for (int row = 0; row < kRows; ++row)
            texts << QString("row %1").arg(row);
        const QString wide = QString("a much wider text than any other %1").arg(widest_row);
        texts[widest_row] = wide;
        dialog.fill_texts(texts);
        // Measured now, before the event loop could make any further row.
        dialog.preview_table->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
        const int advance = dialog.preview_table->fontMetrics().horizontalAdvance(wide);
        QVERIFY(dialog.preview_table->columnWidth(0) >= advance);
    }
};

QTEST_MAIN(TestPreviewRows)
#include "test_preview_rows.moc"
