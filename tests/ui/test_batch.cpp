// Batch editing: shared values, "<mixed>" placeholders, clear marks and the confirmed save.
#include "window_fixture.h"

#include "text/tag_vocabulary.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A click toggles the box, so a row that is already checked would be dropped. The order of the
// list is the order in which the rows are picked.
void select_rows(WindowFixture& f, std::initializer_list<int> rows) {
    for (int r : rows)
        f.click_checkbox(r);
}

// One file of each format, all tagged alike; the artists differ on the last one.
QStringList load_four(WindowFixture& f) {
    // The index in the returned list is also the table row: 0 is the MP3, 1 the FLAC, 2 the M4A
    // and 3 the WAV. The tests use paths[i] and row i side by side.
    const QStringList paths = {f.ws.copy("tagged.mp3", "a.mp3"), f.ws.copy("tagged.flac", "b.flac"),
                               f.ws.copy("aac.m4a", "c.m4a"), f.ws.copy("tagged.wav", "d.wav")};
    // Has to happen before load_files, or the window would still hold the old artist and the field
    // would not be mixed.
    write_tags(paths[3], {{"artist", "Other Artist"}});
    f.w().load_files(paths);
    return paths;
}

void make_read_only(const QString& path) {
    // setPermissions replaces the whole set, so leaving out the write flags takes them away. A
    // process running as root could write all the same, and the expected errors would not appear.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

// Each test builds its own window and workspace, so nothing carries over. The usual path is to
// load copies, pick rows, edit fields, queue an answer and save, then compare the prompts, the
// tags on disk and the window. The answer must be queued before the save, because the question is
// asked and answered inside that call.
class TestBatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entering_shows_common_values() {
        WindowFixture f;
        load_four(f);
        select_rows(f, {0, 1, 2, 3});
        Corvanel& w = f.w();
        // isHidden() tells whether the widget itself was hidden, while isVisible() would also
        // depend on its parent windows being shown.
        QVERIFY(!w.batch_info_widget->isHidden());
        QVERIFY(!w.current_file);
        QCOMPARE(w.batch_info_label->text(), QString("4 files selected"));
        QCOMPARE(f.status(), QString("4 files selected - Enter common values and click "
                                     "\"Save to Selected Files\""));
        QCOMPARE(w.save_btn->text(), QString("Save to Selected Files"));
        QCOMPARE(f.field("Album")->text(), QString("Fixture Album"));
        QCOMPARE(f.field("Album")->placeholderText(), QString());
        // The marker is a placeholder and the text stays empty, so "<mixed>" cannot be taken for a
        // value to save.
        QCOMPARE(f.field("Artist")->text(), QString());
        QCOMPARE(f.field("Artist")->placeholderText(), QString("<mixed>"));
        // "1/2" against the M4A's "1": compared exactly.
        QCOMPARE(f.field("DiscNumber")->placeholderText(), QString("<mixed>"));
        QCOMPARE(f.field("Filename")->text(), QString());
        QCOMPARE(f.field("Filename")->placeholderText(), QString("4 files"));
        QCOMPARE(w.batch_initial_values.value("Album"), QString("Fixture Album"));
        QCOMPARE(w.batch_initial_values.value("Artist"), QString("<mixed>"));
        // The file name is shown in the panel but is not among the values a batch edit starts
        // from, unlike the album and the artist.
        QVERIFY(!w.batch_initial_values.contains("Filename"));
        for (QLabel* label : qAsConst(w.file_info_labels))
            QCOMPARE(label->text(), QString("-"));
        for (QPushButton* button : qAsConst(w.clear_buttons))
            QVERIFY(!button->isHidden());
        QVERIFY(f.prompts.boxes().isEmpty());
    }

    // The field compares names without their folders: one/x.mp3 and two/x.mp3 share "x.mp3", so it
    // is shown as a common value and not as a count of files.
    void same_name_in_two_folders() {
        WindowFixture f;
        QDir(f.ws.root()).mkpath("one");
        QDir(f.ws.root()).mkpath("two");
        f.w().load_files(
            {f.ws.copy("untagged.mp3", "one/x.mp3"), f.ws.copy("untagged.mp3", "two/x.mp3")});
        select_rows(f, {0, 1});
        QCOMPARE(f.field("Filename")->text(), QString("x.mp3"));
    }

    void save_writes_only_touched_fields_and_undoes() {
        WindowFixture f;
        const QStringList paths = load_four(f);
        // Taken before the save, because the comments differ between the files and the undo is
        // later compared with each one.
        QStringList comments;
        for (const QString& p : paths)
            comments << on_disk(p, "comment");
        QVERIFY(comments.contains("Fixture comment")); // the M4A has one
        select_rows(f, {0, 1, 2, 3});
        f.field("Album")->setFocus();
        // Selecting the text makes the typing replace "Fixture Album" instead of adding to it. The
        // spaces around the new value must be gone in the saved tag.
        f.field("Album")->selectAll();
        QTest::keyClicks(f.field("Album"), "  New Album  ");
        // Typing into a "<mixed>" field and deleting it again removes that tag everywhere.
        QTest::keyClicks(f.field("Comment"), "x");
        QTest::keyClick(f.field("Comment"), Qt::Key_Backspace);
        // The field is empty again, just as it began, yet it counts as touched: what matters is
        // that it was edited, not whether its text differs. Without this the comments could not be
        // emptied by hand.
        QVERIFY(f.w().batch_modified_tags.contains("Comment"));
        // With an empty queue the answer would be No and nothing would be written.
        f.prompts.answers.push_back(QMessageBox::Yes);
        QTest::mouseClick(f.w().save_btn, Qt::LeftButton);

        // The emptied comment is listed under "Set", not "Clear", since it was edited and not
        // marked with the button.
        QCOMPARE(f.prompts.box_lines(),
                 (QStringList{"question|Confirm Save|Apply the following changes to 4 files?\n\n"
                              "Set: Album, Comment\n\nThis will save to disk.",
                              "information|Success|Successfully saved 4 files!"}));
        const auto question = f.prompts.boxes()[0];
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so confirming the box without choosing does not write to four files.
        QCOMPARE(question.default_button, QMessageBox::No);
        QCOMPARE(f.status(), QString("Saved 4 files"));

        const QStringList artists = {"Fixture Artist", "Fixture Artist", "Fixture Artist",
                                     "Other Artist"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(on_disk(paths[i], "album"), QString("New Album"));
            QCOMPARE(on_disk(paths[i], "comment"), QString());
            // The artist was mixed and left alone, so each file keeps its own: the first three
            // "Fixture Artist", the last "Other Artist".
            QCOMPARE(on_disk(paths[i], "artist"), artists[i]);
            QCOMPARE(f.cell(i, f.column_of("Album")), QString("New Album"));
        }
        // Batch mode is left: nothing selected, the panel empty.
        QVERIFY(f.w().batch_info_widget->isHidden());
        QVERIFY(f.table()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(f.checked_rows().empty());
        QCOMPARE(f.field("Album")->text(), QString());
        QCOMPARE(f.field("Artist")->placeholderText(), QString());
        QCOMPARE(f.w().save_btn->text(), QString("Save"));
        QVERIFY(f.w().clear_buttons.value("Album")->isHidden());

        // The whole batch is one undo record, so a single undo() brings back all four files.
        QCOMPARE(f.w().undo_stack.back().description, QString("Batch save (4 files)"));
        // The record holds what the save changed and nothing else: the album and the comment
        // where there was one, and no cover.
        const UndoRecord& record = f.w().undo_stack.back();
        for (const TagUndoFile& entry : record.files) {
            QVERIFY(!entry.cover_recorded);
            // `tags` pairs a tag with its old value and `after` holds the new one at the same
            // position, so the two front entries describe the album change.
            QCOMPARE(entry.tags.front(), (std::pair<QString, QString>("album", "Fixture Album")));
            QCOMPARE(entry.after.front(), QString("New Album"));
        }
        f.w().undo();
        QCOMPARE(f.status(), QString("Undo: Batch save (4 files) (4 file(s) restored)"));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(on_disk(paths[i], "album"), QString("Fixture Album"));
            // A file whose comment was empty at the start must end up with an empty one again, not
            // with a neighbour's text.
            QCOMPARE(on_disk(paths[i], "comment"), comments[i]);
            QCOMPARE(f.cell(i, f.column_of("Album")), QString("Fixture Album"));
        }
    }

    void clear_mark_and_taking_it_back_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("common value") << "Genre"
                                      << "Rock"
                                      << "";
        QTest::newRow("mixed values") << "Artist"
                                      << ""
                                      << "<mixed>";
    }
    // One button sets the mark and takes it back, and the field has to follow both ways: text,
    // enabled state and style. The value that returns is the selection's own, "Rock" or an empty
    // text with "<mixed>", not what was typed.
    void clear_mark_and_taking_it_back() {
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        QFETCH(QString, placeholder);
        WindowFixture f;
        load_four(f);
        // Rows 0 and 3 share the genre but not the artist, so the same pair serves both data rows.
        select_rows(f, {0, 3});
        QLineEdit* field = f.field(tag);
        QPushButton* button = f.w().clear_buttons.value(tag);
        // Typing first leaves a pending edit, which the mark must override and which must not
        // return when the mark is taken back.
        QTest::keyClicks(field, "typed first");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(field->text(), QString("[CLEAR]"));
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->styleSheet(), QString("background-color: #ffcdd2; color: #d32f2f;"));
        QCOMPARE(button->text(), QString("Undo"));
        QCOMPARE(button->styleSheet(), QString("color: #1976d2; font-size: 11px;"));
        QVERIFY(f.w().clear_tags.contains(tag));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(field->text(), shown);
        QCOMPARE(field->placeholderText(), placeholder);
        QVERIFY(field->isEnabled());
        QCOMPARE(field->styleSheet(), QString());
        QCOMPARE(button->text(), QString("Clear"));
        QCOMPARE(button->styleSheet(), QString("color: #d32f2f; font-size: 11px;"));
        // What was typed before the mark is forgotten with it.
        QVERIFY(!f.w().batch_modified_tags.contains(tag));
        QVERIFY(f.w().clear_tags.isEmpty());
    }

    void clear_mark_alone_is_saved() {
        WindowFixture f;
        const QStringList paths = load_four(f);
        select_rows(f, {0, 1});
        QTest::mouseClick(f.w().clear_buttons.value("Genre"), Qt::LeftButton);
        QTest::mouseClick(f.w().clear_buttons.value("TrackNumber"), Qt::LeftButton);
        f.prompts.answers.push_back(QMessageBox::Yes);
        // With several rows selected smart_save ends in the batch save, so it asks the same
        // question as apply_to_selected_files.
        f.w().smart_save();
        const QString text = f.prompts.boxes()[0].text;
        QVERIFY2(text.contains("\n\nClear: ") && !text.contains("Set:"), qPrintable(text));
        // The question uses the field's label, "Track #" for TrackNumber. The two names are looked
        // for separately, so the test does not fix the order they are listed in.
        QVERIFY(text.contains("Genre") && text.contains("Track #"));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(on_disk(paths[i], "genre"), QString());
            QCOMPARE(on_disk(paths[i], "tracknumber"), QString());
            QCOMPARE(on_disk(paths[i], "title"), QString("Fixture Title"));
        }
        // The third file has the same genre but was not selected, so its "Rock" shows that the
        // clearing stayed within the selection.
        QCOMPARE(on_disk(paths[2], "genre"), QString("Rock"));
        // Leaving batch mode takes the marks away.
        QVERIFY(f.w().clear_tags.isEmpty());
        QVERIFY(f.field("Genre")->isEnabled());
        QCOMPARE(f.w().clear_buttons.value("Genre")->text(), QString("Clear"));
    }

    void nothing_to_do_or_cancelled_writes_nothing_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("no changes") << false;
        QTest::newRow("confirmation answered No") << true;
    }
    // Both ways of not saving must leave the files, the undo stack and the selection as they were,
    // so the user can carry on from there.
    void nothing_to_do_or_cancelled_writes_nothing() {
        QFETCH(bool, typed);
        WindowFixture f;
        const QStringList paths = load_four(f);
        select_rows(f, {0, 1});
        if (typed)
            f.field("Title")->setText("Not Written");
        // Used up only in the row that typed something. Without changes the window warns and
        // returns before it asks, and the answer stays in the queue.
        f.prompts.answers.push_back(QMessageBox::No);
        f.w().apply_to_selected_files();
        if (typed) {
            QCOMPARE(f.prompts.boxes().size(), 1);
            QCOMPARE(f.prompts.boxes()[0].title, QString("Confirm Save"));
        } else {
            QCOMPARE(f.prompts.box_lines(),
                     QStringList{"warning|No Changes|Please enter a tag value or mark tags for "
                                 "clearing."});
        }
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        // A save that did not happen must not leave an undo step behind.
        QVERIFY(f.w().undo_stack.empty());
        // Still in batch mode, with what was typed.
        QVERIFY(!f.w().batch_info_widget->isHidden());
        QCOMPARE(f.field("Title")->text(),
                 typed ? QString("Not Written") : QString("Fixture Title"));
        QCOMPARE(f.table()->selectionModel()->selectedRows().size(), 2);
    }

    // A changed selection works out the common values again, which discards pending text without
    // asking. Clear marks are kept apart from that text and survive, so they then apply to the new
    // set of files.
    void another_selection_drops_typed_values_but_keeps_marks() {
        WindowFixture f;
        load_four(f);
        select_rows(f, {0, 1});
        f.field("Title")->setText("Typed");
        QTest::mouseClick(f.w().clear_buttons.value("Genre"), Qt::LeftButton);
        f.click_checkbox(2); // three rows now
        QVERIFY(f.prompts.boxes().isEmpty());
        QCOMPARE(f.field("Title")->text(), QString("Fixture Title"));
        QVERIFY(f.w().batch_modified_tags.isEmpty());
        QVERIFY(f.w().clear_tags.contains("Genre"));
        // The marked field shows the new common value, unstyled, but stays marked.
        QCOMPARE(f.field("Genre")->text(), QString("Rock"));
        // The mark still holds the field disabled although it now shows "Rock"; the button's
        // "Undo" is the way to take it back.
        QVERIFY(!f.field("Genre")->isEnabled());
        QCOMPARE(f.w().clear_buttons.value("Genre")->text(), QString("Undo"));
        // No is enough here, since the wording of the question is what is checked. It says 3
        // files, so the mark also covers the row that was added after it was set.
        f.prompts.answers.push_back(QMessageBox::No);
        f.w().apply_to_selected_files();
        QCOMPARE(f.prompts.boxes()[0].text, QString("Apply the following changes to 3 files?\n\n"
                                                    "Clear: Genre\n\nThis will save to disk."));
    }

    // Nine files are picked and seven cannot be saved, which leaves paths[0] and paths[8]. One
    // failure must not stop the loop, and the report must stay short however many there are.
    void failures_are_reported_and_the_rest_written() {
        WindowFixture f;
        QStringList paths;
        for (int i = 1; i <= 9; ++i)
            paths << f.ws.copy("tagged.mp3", QString("t%1.mp3").arg(i));
        f.w().load_files(paths);
        f.w().select_all_files();
        // The title is entered while all nine files are still intact; the failures are set up
        // afterwards, so they strike during the save and not while selecting.
        f.field("Title")->setText("Batch");
        // Seven files fail: six are read-only, one vanished after it was selected.
        for (int i = 1; i <= 6; ++i)
            make_read_only(paths[i]);
        QVERIFY(QFile::remove(paths[7]));
        f.prompts.answers.push_back(QMessageBox::Yes);
        f.w().apply_to_selected_files();

        QStringList lines;
        // File names count from 1 and the list from 0, so paths[1] is t2.mp3. Five errors are
        // spelled out and 7 - 5 = 2 are summed up in the last line; the vanished file falls into
        // that remainder, so its message is not checked.
        for (int i = 1; i <= 5; ++i)
            lines << QString("t%1.mp3: Permission denied: '%2'").arg(i + 1).arg(paths[i]);
        QCOMPARE(f.prompts.box_lines().last(),
                 "warning|Save Completed with Errors|Saved 2 of 9 files.\n\nErrors:\n" +
                     lines.join("\n") + "\n... and 2 more errors");
        QCOMPARE(f.status(), QString("Saved 2 files"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Batch"));
        QCOMPARE(on_disk(paths[8], "title"), QString("Batch"));
        QCOMPARE(on_disk(paths[3], "title"), QString("Fixture Title"));
        // A file that was not written does not show the value as if it had been.
        const int title = f.column_of("Title");
        QCOMPARE(f.cell(3, title), QString("Fixture Title"));
        QCOMPARE(f.cell(8, title), QString("Batch"));
        // After the failed write the title is not left pending in memory either, so the file does
        // not look edited.
        QVERIFY(!f.w().audio_files[3]->has_unsaved_changes());

        for (int i = 1; i <= 6; ++i)
            QFile::setPermissions(paths[i], QFile::ReadOwner | QFile::WriteOwner);
        // Undo is checked on the two files that were written; the failed ones kept their title
        // throughout.
        f.w().undo();
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        QCOMPARE(on_disk(paths[8], "title"), QString("Fixture Title"));
    }

    void files_in_the_order_they_were_picked_data() {
        QTest::addColumn<bool>("start_with_all");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("order");
        // Clicking rows 3, 1, 0 must give that order, while table order would be 0, 1, 3. Row 2
        // stays out.
        QTest::newRow("one check box after another")
            << false << QList<int>{3, 1, 0} << QList<int>{3, 1, 0};
        // All four rows are picked first, so clicking row 1 takes it out and leaves 0, 2, 3.
        QTest::newRow("one taken out of a block") << true << QList<int>{1} << QList<int>{0, 2, 3};
    }
    void files_in_the_order_they_were_picked() {
        QFETCH(bool, start_with_all);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, order);
        WindowFixture f;
        const QStringList paths = load_four(f);
        if (start_with_all)
            f.w().select_all_files();
        for (int r : clicks)
            f.click_checkbox(r);
        f.field("Date")->setText("2001");
        f.prompts.answers.push_back(QMessageBox::Yes);
        f.w().apply_to_selected_files();
        QStringList recorded, expected;
        // The undo record lists its files in the order they were handled, which makes the picking
        // order visible to the test.
        for (const TagUndoFile& entry : f.w().undo_stack.back().files)
            recorded << entry.filepath;
        for (int r : order)
            expected << paths[r];
        QCOMPARE(recorded, expected);
        // The row left out, 2 in the first case and 1 in the second, must still have the fixture's
        // 2021.
        for (int r = 0; r < 4; ++r)
            QCOMPARE(on_disk(paths[r], "date"),
                     order.contains(r) ? QString("2001") : QString("2021"));
    }

    void version_of_the_radio_is_used() {
        WindowFixture f;
        // One file already has a tag and the other has none, so both rewriting a tag and creating
        // one must follow the radio button.
        const QStringList paths = {f.ws.copy("tagged.mp3", "a.mp3"),
                                   f.ws.copy("untagged.mp3", "b.mp3")};
        f.w().load_files(paths);
        f.w().id3v24_radio->setChecked(true);
        f.w().select_all_files();
        f.field("Date")->setText("1999");
        f.prompts.answers.push_back(QMessageBox::Yes);
        f.w().smart_save();
        for (const QString& p : paths) {
            // An ID3v2 tag starts with "ID3" and then a byte for its major version, so 0x04 stands
            // for ID3v2.4.
            QCOMPARE(fixtures::read(p).left(4), QByteArray("ID3\x04"));
            QCOMPARE(on_disk(p, "date"), QString("1999"));
        }
    }
};

QTEST_MAIN(TestBatch)
#include "test_batch.moc"
