// Check boxes and selection in agreement, the empty-area drag, and the row commands.
#include "window_fixture.h"

#include <QLabel>
#include <QPushButton>

// The selection, the check boxes, the editor and the batch bar show one state, and these tests
// change it from one side (box, click, drag, key or command) and read it from the others. Rows are
// counted from 0, so t1.mp3 is row 0 and t5.wav row 4.
class TestSelection : public QObject {
    Q_OBJECT

    static void load_five(WindowFixture& f) {
        // The tests rely on this order. Only t2.mp3 and t4.flac come from tagged fixtures, so
        // checks for "Fixture Title" use row 1.
        f.load(copies({{"untagged.mp3", "t1.mp3"},
                       {"tagged.mp3", "t2.mp3"},
                       {"untagged.flac", "t3.flac"},
                       {"tagged.flac", "t4.flac"},
                       {"untagged.wav", "t5.wav"}}));
    }
    // A point 20 pixels under the last row, level with the middle of column 1. It meets empty
    // space only while the viewport is taller than the rows, which five rows allow.
    static QPoint below_last_row(QTableWidget* t) {
        const QRect last = t->visualItemRect(t->item(t->rowCount() - 1, 1));
        return QPoint(last.center().x(), last.bottom() + 20);
    }

    // Built by hand so that the event reports the left button as held. The first button argument
    // is NoButton because no button causes a move; the second gives the buttons that are down
    // during it.
    static void drag_to(QWidget* viewport, const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }

private Q_SLOTS:
    // Going from two checked rows back to one must also switch from batch mode to editing that one
    // file.
    void check_boxes_build_a_selection() {
        WindowFixture f;
        load_five(f);
        f.click_checkbox(0);
        f.click_checkbox(2);
        QCOMPARE(f.w()._selected_rows(), std::vector<int>({0, 2}));
        // isHidden() asks about the widget's own flag, so the result does not depend on whether
        // its window is on screen.
        QVERIFY(!f.w().batch_info_widget->isHidden());
        QCOMPARE(f.w().batch_info_label->text(), QString("2 files selected"));
        // With several rows selected no single file is being edited, so current_file is null.
        QVERIFY(!f.w().current_file);
        // The second click on row 0 unchecks it. Row 2 is left alone, so its file opens in the
        // editor and the batch bar goes away.
        f.click_checkbox(0);
        QCOMPARE(f.w()._selected_rows(), std::vector<int>({2}));
        QCOMPARE(f.w().current_file->filename, QString("t3.flac"));
        QVERIFY(f.w().batch_info_widget->isHidden());
        QCOMPARE(f.status(), QString("Editing: t3.flac"));
        // A plain click elsewhere in a row selects that row alone, and its box follows.
        f.click_row(4);
        QCOMPARE(f.checked_rows(), std::vector<int>({4}));
    }

    // Sends a mouse click to the middle of the check box cell instead of using the fixture's
    // helper, so the position of the indicator matters too.
    void real_click_on_centred_indicator_toggles() {
        WindowFixture f;
        load_five(f);
        QTableWidget* t = f.table();
        const QRect cell = t->visualItemRect(t->item(1, 0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(f.checked_rows(), std::vector<int>({1}));
        QCOMPARE(f.w()._selected_rows(), std::vector<int>({1}));
    }

    // A drag that starts under the rows selects from the last row up to the row under the pointer:
    // ending on row 1 gives 1 to 4.
    void empty_area_drag() {
        WindowFixture f;
        load_five(f);
        QTableWidget* t = f.table();
        QWidget* vp = t->viewport();
        const QPoint start = below_last_row(t);
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, start);
        drag_to(vp, t->visualItemRect(t->item(1, 1)).center());
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier,
                            t->visualItemRect(t->item(1, 1)).center());
        QCOMPARE(f.w()._selected_rows(), std::vector<int>({1, 2, 3, 4}));
        QCOMPARE(f.checked_rows(), std::vector<int>({1, 2, 3, 4}));
        QVERIFY(!f.w().batch_info_widget->isHidden());

        // Above the table: every row.
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, start);
        // y = -5 lies above the viewport, where there is no row under the pointer; the drag must
        // then reach up to row 0.
        drag_to(vp, QPoint(start.x(), -5));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), -5));
        QCOMPARE(f.w()._selected_rows().size(), size_t(5));

        // A plain click below the rows clears everything.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, start);
        QVERIFY(f.w()._selected_rows().empty());
        QVERIFY(f.checked_rows().empty());
        QVERIFY(!f.w().current_file);
    }

    // The filter "flac" leaves two of the five rows visible, yet Ctrl+A selects all five. The
    // filter only hides rows; it does not limit commands on the whole list.
    void select_all_includes_filtered_rows() {
        WindowFixture f;
        load_five(f);
        f.w().filter_input->setText("flac");
        QVERIFY(f.table()->isRowHidden(0));
        QVERIFY(!f.table()->isRowHidden(2));
        QTest::keyClick(f.table(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.w()._selected_rows().size(), size_t(5));
        QCOMPARE(f.checked_rows().size(), size_t(5));
        QCOMPARE(
            f.status(),
            QString("5 files selected - Enter common values and click \"Save to Selected Files\""));
        QCOMPARE(f.w().save_btn->text(), QString("Save to Selected Files"));
        // Escape must also clear hidden rows, or a later batch save would reach files the user
        // cannot see.
        QTest::keyClick(f.table(), Qt::Key_Escape);
        QVERIFY(f.w()._selected_rows().empty());
        QVERIFY(f.checked_rows().empty());
        QCOMPARE(f.w().save_btn->text(), QString("Save"));
    }

    void filter_matches_shown_text() {
        WindowFixture f;
        load_five(f);
        Corvanel& w = f.w();
        // The tags are changed in memory only, so the table shows them once _update_row_in_table
        // has run for each file.
        w.audio_files[0]->set_tag("title", "Live at Home");
        // The 28 letters push "live" to the end of the text, out of the part that the cell shows.
        w.audio_files[1]->set_tag("comment", QString(28, 'x') + " live");
        for (const auto& file : w.audio_files)
            w._update_row_in_table(file.get());
        // Upper case on purpose: it has to match "Live at Home" whatever the case.
        w.filter_input->setText("LIVE");
        std::vector<int> shown;
        for (int r = 0; r < 5; ++r)
            if (!f.table()->isRowHidden(r))
                shown.push_back(r);
        // The word past the cut of a long comment is not searched.
        QCOMPARE(shown, std::vector<int>({0}));
        w.filter_input->clear();
        for (int r = 0; r < 5; ++r)
            QVERIFY(!f.table()->isRowHidden(r));
    }

    // "tells" marks the commands that answer an empty list with a box; the other two do nothing
    // and stay silent.
    void nothing_loaded_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("tells");
        QTest::newRow("select all") << "select_all_files" << true;
        QTest::newRow("move up") << "move_selected_up" << true;
        QTest::newRow("move down") << "move_selected_down" << true;
        QTest::newRow("remove") << "remove_selected" << true;
        QTest::newRow("deselect all") << "deselect_all_files" << false;
        QTest::newRow("clear all") << "clear_all" << false;
    }
    void nothing_loaded() {
        QFETCH(QString, command);
        QFETCH(bool, tells);
        WindowFixture f;
        const QString before = f.status();
        // Called by name, so each command must stay invokable through Qt's meta-object system
        // under this exact name; otherwise invokeMethod returns false and the test fails.
        QVERIFY(QMetaObject::invokeMethod(&f.w(), command.toLatin1().constData()));
        if (tells) {
            QCOMPARE(f.prompts.box_lines(),
                     QStringList{"information|No Files|Please add audio files first."});
        } else {
            QVERIFY(f.prompts.boxes().isEmpty());
        }
        QCOMPARE(f.status(), before);
    }

    // A move must keep the file list and the table in the same order, and the selection, check box
    // and editor must follow the file to its new row.
    void move_rows() {
        WindowFixture f;
        load_five(f);
        Corvanel& w = f.w();
        f.click_row(0);
        w.move_selected_up(); // first row: nothing at all
        QCOMPARE(f.names_in_list().first(), QString("t1.mp3"));
        QVERIFY(f.prompts.boxes().isEmpty());

        f.click_row(1);
        w.move_selected_down();
        // t2.mp3 goes from row 1 to row 2 and t3.flac takes its place.
        QCOMPARE(f.names_in_list(),
                 QStringList({"t1.mp3", "t3.flac", "t2.mp3", "t4.flac", "t5.wav"}));
        QCOMPARE(f.names_in_table(), f.names_in_list());
        QCOMPARE(w.current_file->filename, QString("t2.mp3"));
        QCOMPARE(w._selected_rows(), std::vector<int>({2}));
        QCOMPARE(f.checked_rows(), std::vector<int>({2}));
        // -1 means no sort column is marked, since the rows are now in an order made by hand.
        QCOMPARE(f.table()->horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(f.field("Title")->text(), QString("Fixture Title"));

        // Row 2 is still selected from the move, so this makes two rows and the next move is
        // refused.
        f.click_checkbox(3);
        w.move_selected_up();
        QCOMPARE(
            f.prompts.box_lines(),
            QStringList{"information|Multiple Selection|Please select only one file to move."});
        QCOMPARE(f.names_in_table()[2], QString("t2.mp3"));
    }

    // The move changes the selection around an edited file, which could ask again; a single box is
    // allowed. Answering No discards "Edited", yet the file still moves to row 0 and stays open.
    void move_with_unsaved_edit_asks_once() {
        WindowFixture f;
        load_five(f);
        f.click_row(1);
        f.field("Title")->setText("Edited");
        f.prompts.answers.push_back(QMessageBox::No);
        f.w().move_selected_up();
        QCOMPARE(f.prompts.boxes().size(), 1);
        QCOMPARE(f.prompts.boxes()[0].text, QString("Save changes to t2.mp3?"));
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Fixture Title"));
        QCOMPARE(f.w().current_file->filename, QString("t2.mp3"));
    }

    void remove_and_clear() {
        WindowFixture f;
        load_five(f);
        Corvanel& w = f.w();
        // Checked from the bottom up, with a gap between. Removing row 1 shifts t4.flac from row 3
        // to row 2, so row numbers taken beforehand must not be used naively.
        f.click_checkbox(3);
        f.click_checkbox(1);
        w.remove_selected();
        QCOMPARE(f.names_in_list(), QStringList({"t1.mp3", "t3.flac", "t5.wav"}));
        QCOMPARE(f.names_in_table(), f.names_in_list());
        QCOMPARE(f.status(), QString("Removed 2 files"));
        QVERIFY(w._selected_rows().empty());
        QVERIFY(QFile::exists(f.ws.file("t2.mp3"))); // forgotten, not deleted

        // Clearing the list must keep the column widths, so one is noted first.
        const int title_width = f.table()->columnWidth(f.column_of("Title"));
        w.clear_all();
        QCOMPARE(f.table()->rowCount(), 0);
        QCOMPARE(f.status(), QString("Cleared all files"));
        QCOMPARE(f.table()->columnWidth(f.column_of("Title")), title_width);
        QCOMPARE(f.field("Filename")->text(), QString());
    }

    // The Delete key must reach the same removal as the command, and take out only the selected
    // row.
    void remove_by_delete_key() {
        WindowFixture f;
        load_five(f);
        f.click_row(4);
        f.table()->setFocus();
        QTest::keyClick(f.table(), Qt::Key_Delete);
        QCOMPARE(f.status(), QString("Removed 1 files"));
        QCOMPARE(f.w().audio_files.size(), size_t(4));
    }

    // Only t5.wav, in row 4, passes the filter. Removing the hidden row 0 moves it to row 3, which
    // must be the one visible row afterwards.
    void rebuild_keeps_filter_on_new_rows() {
        WindowFixture f;
        load_five(f);
        f.w().filter_input->setText("t5");
        f.click_checkbox(0);
        f.w().remove_selected();
        // The remaining rows moved up; the filter follows the files, not the positions.
        for (int r = 0; r < 4; ++r)
            QCOMPARE(f.table()->isRowHidden(r), f.cell(r, 1) != "t5.wav");
    }
};

// Provides main() with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestSelection)
#include "test_selection.moc"
