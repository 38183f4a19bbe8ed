// The file table's cells: what they start with is what the table shows, and whatever is set
// later reaches the table as a change, exactly as with Qt's own items.

#include "ui/table_cell.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

// Checks the table items made by the TableCell factories, first on their own and then inside a
// QTableWidget. The standalone test looks at the values each kind starts with, while the others
// put the cells into a table and watch its itemChanged signal or its sort order. Cells outside a
// table belong to the caller and are held by unique_ptr; setItem passes ownership to the table.
class TestTableCell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void starts_with_its_values() {
        std::unique_ptr<TableCell> right(TableCell::text_cell("7", true));
        QCOMPARE(right->text(), QString("7"));
        QCOMPARE(right->data(Qt::EditRole).toString(), QString("7"));
        QCOMPARE(right->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!right->data(Qt::UserRole).isValid());
        // An invalid value matters here: any valid check state, even Unchecked, would make the
        // view draw a check box in a text cell.
        QVERIFY(!right->data(Qt::CheckStateRole).isValid());

        std::unique_ptr<TableCell> left(TableCell::text_cell("Title", false));
        // A left cell stores no alignment at all and leaves the choice to the view's default.
        QVERIFY(!left->data(Qt::TextAlignmentRole).isValid());

        std::unique_ptr<TableCell> name(TableCell::name_cell("a.mp3", "/music/a.mp3"));
        QCOMPARE(name->text(), QString("a.mp3"));
        QCOMPARE(name->data(Qt::UserRole).toString(), QString("/music/a.mp3"));

        std::unique_ptr<TableCell> check(TableCell::check_cell());
        QCOMPARE(check->checkState(), Qt::Unchecked);
        // The flags are compared as a whole, so the check cell must be neither selectable nor
        // editable.
        QCOMPARE(check->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QVERIFY(check->text().isEmpty());

        // The copy must carry the path in UserRole as well as the shown text.
        std::unique_ptr<QTableWidgetItem> copy(name->clone());
        QCOMPARE(copy->text(), QString("a.mp3"));
        QCOMPARE(copy->data(Qt::UserRole).toString(), QString("/music/a.mp3"));
    }

    void later_values_reach_the_table() {
        QTableWidget table(1, 3);
        table.setItem(0, 0, TableCell::check_cell());
        table.setItem(0, 1, TableCell::name_cell("a.mp3", "/music/a.mp3"));
        table.setItem(0, 2, TableCell::text_cell("1", true));
        // The spy is attached after the three setItem calls, so filling the table does not count
        // as a change.
        QSignalSpy changed(&table, &QTableWidget::itemChanged);

        // The same value again is no change.
        table.item(0, 0)->setCheckState(Qt::Unchecked);
        table.item(0, 1)->setText("a.mp3");
        QCOMPARE(changed.count(), 0);

        // Checking and then unchecking must each signal once, which brings the count from 0 to 2.
        // Going back to the starting value is still a change.
        table.item(0, 0)->setCheckState(Qt::Checked);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(table.item(0, 0)->checkState(), Qt::Checked);
        table.item(0, 0)->setCheckState(Qt::Unchecked);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(table.item(0, 0)->checkState(), Qt::Unchecked);

        table.item(0, 1)->setText("b.mp3");
        table.item(0, 1)->setData(Qt::UserRole, "/music/b.mp3");
        table.item(0, 2)->setTextAlignment(Qt::AlignLeft);
        // Two check state changes plus the text, the path and the alignment make 5, so each setter
        // signals exactly once.
        QCOMPARE(changed.count(), 5);
        QCOMPARE(table.item(0, 1)->text(), QString("b.mp3"));
        QCOMPARE(table.item(0, 1)->data(Qt::UserRole).toString(), QString("/music/b.mp3"));
        QCOMPARE(table.item(0, 2)->textAlignment(), int(Qt::AlignLeft));
        // Views read through the model, so the new text has to arrive there as well as in the
        // item.
        QCOMPARE(table.model()->index(0, 1).data().toString(), QString("b.mp3"));
    }

    // Sorting compares what the cells show.
    void sorts_by_shown_text() {
        QTableWidget table(3, 1);
        const QStringList texts{"b", "c", "a"};
        for (int r = 0; r < 3; ++r)
            table.setItem(r, 0, TableCell::text_cell(texts[r], false));
        // The default order is ascending, so rows b, c, a must end up as a, b, c.
        table.sortItems(0);
        QCOMPARE(table.item(0, 0)->text() + table.item(1, 0)->text() + table.item(2, 0)->text(),
                 QString("abc"));
    }
};

QTEST_MAIN(TestTableCell)
#include "test_table_cell.moc"
