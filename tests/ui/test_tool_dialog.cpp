// The frame shared by the batch tool dialogs, and the first and last steps of their commands.

#include "scripted_prompts.h"
#include "ui/dialogs/tool_dialog.h"
#include "ui/dialogs/tool_report.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Exercises the frame that batch tool dialogs derive from, along with the cell makers and the two
// functions that open and close a tool command. A small dialog subclass supplies option groups, a
// note and simple ways to fill the preview, since the fill steps are called from inside a dialog.
// The tests then look at the resulting layout, table and scroll bars, or at the boxes and status
// text recorded for a window. Each fill runs in a fixed order: begin, set the cells, end.
class SampleDialog : public ToolDialog {
public:
    explicit SampleDialog(QWidget* parent = nullptr)
        : ToolDialog("Sample Tool", QSize(640, 480), "Do It", parent) {
        first = new QGroupBox("First", this);
        second = new QGroupBox("Second", this);
        note = new QLabel("note", this);
        // The note is added before the second group, yet the layout test finds it below the
        // preview. The position therefore follows from which method is called, and call order
        // counts only among the options.
        add_options(first);
        add_below_preview(note);
        add_options(second);
    }
    // Fills rows times headers cells between begin and end. With 2 rows and 8 headers that makes
    // 16 cells, from "cell 0 0 with some width" to "cell 1 7 with some width"; the long text makes
    // many columns wider than the dialog.
    void fill(int rows, const QStringList& headers) {
        begin_preview_fill(rows, headers);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < headers.size(); ++c)
                set_cell(r, c, preview_cell(QString("cell %1 %2 with some width").arg(r).arg(c)));
        end_preview_fill();
    }
    // Fills a single column with given texts, so a test can decide which row holds the widest one.
    void fill_column(const QStringList& texts) {
        begin_preview_fill(texts.size(), {"A"});
        for (int r = 0; r < texts.size(); ++r)
            set_cell(r, 0, preview_cell(texts[r]));
        end_preview_fill();
    }
    using ToolDialog::clear_preview;
    QGroupBox* first;
    QGroupBox* second;
    QLabel* note;
};

// Sends one wheel notch downwards, as an angle delta of -120, directly to the target and waits for
// it to be handled. The result is false only if the event was delivered but left ignored. The
// target should be the viewport, since that is where a scroll area receives wheel events.
bool send_wheel(QWidget* target, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    return !QApplication::sendEvent(target, &wheel) || wheel.isAccepted();
}

} // namespace

class TestToolDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frame_layout_and_buttons() {
        SampleDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Sample Tool"));
        QCOMPARE(dialog.minimumSize(), QSize(640, 480));
        QVBoxLayout* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
        QVERIFY(layout);
        // Options in call order, then the preview box (all spare height), the extra widget,
        // and the button row.
        QCOMPARE(layout->itemAt(0)->widget(), static_cast<QWidget*>(dialog.first));
        QCOMPARE(layout->itemAt(1)->widget(), static_cast<QWidget*>(dialog.second));
        auto* preview = qobject_cast<QGroupBox*>(layout->itemAt(2)->widget());
        QVERIFY(preview);
        QCOMPARE(preview->title(), QString("Preview"));
        // The table sits inside the group box, so it is checked as a descendant and not as a
        // direct layout item.
        QVERIFY(preview->isAncestorOf(dialog.preview_table));
        QCOMPARE(layout->stretch(2), 1);
        QCOMPARE(layout->itemAt(3)->widget(), static_cast<QWidget*>(dialog.note));
        QLayout* row = layout->itemAt(4)->layout();
        QVERIFY(row);
        // The leading stretch takes up the free width and pushes both buttons to the right.
        QVERIFY(row->itemAt(0)->spacerItem());
        QCOMPARE(row->itemAt(1)->widget(), static_cast<QWidget*>(dialog.cancel_btn));
        QCOMPARE(row->itemAt(2)->widget(), static_cast<QWidget*>(dialog.action_btn));
        QCOMPARE(dialog.cancel_btn->text(), QString("Cancel"));
        QCOMPARE(dialog.action_btn->text(), QString("Do It"));
        // The action button starts disabled; it is up to the tool to enable it once there is
        // something to do.
        QVERIFY(!dialog.action_btn->isEnabled());

        dialog.show();
        // exec() blocks until the dialog closes, so the click has to be scheduled beforehand. The
        // timer fires once the dialog's own event loop is running.
        QTimer::singleShot(0, dialog.cancel_btn, &QPushButton::click);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // click() does nothing on a disabled button. Without this line the second exec() would
        // never return.
        dialog.action_btn->setEnabled(true);
        QTimer::singleShot(0, dialog.action_btn, &QPushButton::click);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    void preview_table_settings() {
        SampleDialog dialog;
        QTableWidget* table = dialog.preview_table;
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(table->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);

        // The resize mode is checked after a fill, since the sections exist only once the headers
        // have been set.
        dialog.fill(3, {"A", "B"});
        for (int c = 0; c < 2; ++c)
            QCOMPARE(table->horizontalHeader()->sectionResizeMode(c),
                     QHeaderView::ResizeToContents);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("B"));
        // Updates must be on again after the fill; a table left with them off would stop
        // repainting.
        QVERIFY(table->updatesEnabled());
        // A refill replaces every row.
        dialog.fill(1, {"A", "B"});
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QString("cell 0 0 with some width"));
        // Clearing removes the rows but keeps both columns, so the headers stay visible. Passing
        // true drops the columns as well.
        dialog.clear_preview();
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->columnCount(), 2);
        dialog.clear_preview(true);
        QCOMPARE(table->columnCount(), 0);
    }

    // Columns fit the widest text after a refill, also one far below the visible rows.
    void columns_fit_their_contents() {
        SampleDialog dialog;
        dialog.resize(640, 480);
        // The column widths are measured on a window that is really shown, so the test waits until
        // it is exposed.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The same dialog is refilled three times with the widest text in a different row of 200.
        // Row 150 lies far outside the visible part, and going back to row 7 shows that each
        // refill measures again.
        for (const int widest_row : {0, 150, 7}) {
            QStringList texts;
            for (int r = 0; r < 200; ++r)
                texts << QString("row %1").arg(r);
            const QString wide = QString("a much wider text than any other %1").arg(widest_row);
            texts[widest_row] = wide;
            dialog.fill_column(texts);
            // Lets pending layout work finish before the width is read.
            QApplication::processEvents();
            // The text advance is a lower bound: a cell also needs room for its margins, so the
            // column may be wider but not narrower.
            const int advance = dialog.preview_table->fontMetrics().horizontalAdvance(wide);
            QVERIFY2(dialog.preview_table->columnWidth(0) >= advance,
                     qPrintable(QString::number(widest_row)));
        }
    }

    void wheel_turns_sideways_when_rows_fit() {
        SampleDialog dialog;
        dialog.resize(640, 480);
        dialog.fill(2, {"A", "B", "C", "D", "E", "F", "G", "H"});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget* table = dialog.preview_table;
        // Both conditions must hold before the wheel is sent: eight columns overflow the width,
        // while two rows fit the height. Otherwise the wheel would have nothing to move sideways,
        // or would scroll the rows as usual.
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(table->verticalScrollBar()->maximum(), 0);
        // The notch is vertical and has no modifier key, yet the horizontal bar must move.
        send_wheel(table->viewport(), Qt::NoModifier);
        QVERIFY(table->horizontalScrollBar()->value() > 0);
    }

    void cells_mark_changes_and_problems() {
        std::unique_ptr<QTableWidgetItem> plain(preview_cell("a"));
        std::unique_ptr<QTableWidgetItem> changed(changed_cell("b"));
        std::unique_ptr<QTableWidgetItem> problem(problem_cell("c", "why"));
        QCOMPARE(changed->background().color(), QColor(Qt::yellow));
        QCOMPARE(problem->foreground().color(), QColor(Qt::red));
        QCOMPARE(problem->toolTip(), QString("why"));
        // Each kind is tested against both predicates, so a cell counts as changed, as a problem
        // or as neither, but not as both.
        QVERIFY(!is_changed_cell(plain.get()) && !is_problem_cell(plain.get()));
        QVERIFY(is_changed_cell(changed.get()) && !is_problem_cell(changed.get()));
        QVERIFY(is_problem_cell(problem.get()) && !is_changed_cell(problem.get()));
    }

    void no_files_and_report() {
        // Stands in for the message boxes and records them in shown, so no real box blocks the
        // test.
        ScriptedPrompts prompts;
        QMainWindow window;
        // With files present the check passes silently; without them it shows one box and returns
        // false, which tells the command to stop.
        QVERIFY(tool_has_files(&window, true));
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(!tool_has_files(&window, false));
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.box_lines(),
                 QStringList{"information|No Files|Please add audio files first."});

        // With no errors only the status text is used. The summary "Did 1 of 2 files." appears
        // nowhere, and the number of boxes stays at 1.
        report_tool_result(&window, "Title", "Did 1 of 2 files.", {}, "Did 2 files", true);
        QCOMPARE(window.statusBar()->currentMessage(), QString("Did 2 files"));
        QCOMPARE(prompts.shown.size(), 1);

        QStringList errors;
        for (int i = 1; i <= 7; ++i)
            errors << QString("f%1.mp3: broken").arg(i);
        // The last argument limits the list: of 7 errors the first 5 are shown, and the line at
        // the end counts the other 7 - 5 = 2.
        report_tool_result(&window, "Title", "Did 0 of 7 files.", errors, "unused", true);
        QCOMPARE(prompts.shown.size(), 2);
        QCOMPARE(prompts.box_lines().mid(1),
                 QStringList{"warning|Title|Did 0 of 7 files.\n\nErrors:\nf1.mp3: broken\n"
                             "f2.mp3: broken\nf3.mp3: broken\nf4.mp3: broken\nf5.mp3: broken\n"
                             "... and 2 more errors"});
        // With false there is no closing line about further errors, even for the same 7 errors.
        report_tool_result(&window, "Title", "Did 0 of 7 files.", errors, "unused", false);
        QVERIFY(!prompts.shown[2].text.contains("more errors"));
        // The status bar keeps what it showed before a failed run.
        QCOMPARE(window.statusBar()->currentMessage(), QString("Did 2 files"));
    }
};

QTEST_MAIN(TestToolDialog)
#include "test_tool_dialog.moc"
