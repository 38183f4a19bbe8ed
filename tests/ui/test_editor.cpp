// The single-file tag editor: live editing, saving, and the unsaved-changes prompts.
#include "window_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ui/cover_art_label.h"

namespace {} // namespace

// Drives the main window through its fixture: a typical test loads copies of fixture audio, clicks
// a row to bring that file into the editor, changes fields, then compares the places that must
// agree. These are the field, the table cell, the tag read back from disk, the unsaved flag and
// the undo stack. Answers to message boxes wait in a queue, so they have to be pushed before the
// action that opens the box. The boxes shown are recorded and checked afterwards.
class TestEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panel_shows_the_selected_file() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.flac", "b.flac"}}));
        f.click_row(0);
        Corvanel& w = f.w();
        QCOMPARE(f.field("Filename")->text(), QString("a.mp3"));
        QCOMPARE(f.field("Artist")->text(), QString("Fixture Artist"));
        // The expected text comes from the file object itself, so the check is that the label
        // mirrors the model, not a fixed string.
        QCOMPARE(w.file_info_labels.value("File Type")->text(),
                 w.audio_files[0]->get_file_info().value("file_type"));
        QVERIFY(!w.cover_label->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(w.cover_info_label->text(), QString("JPEG  300 x 150"));
        // Filling the fields from a file must not count as an edit, or the next row click would
        // raise the save question.
        QVERIFY(!w._unsaved_changes);

        f.click_row(1);
        QCOMPARE(f.field("Artist")->text(), QString());
        QCOMPARE(w.cover_label->text(), QString("No cover art"));
        QCOMPARE(w.cover_info_label->text(), QString());

        // With no file in the editor the tag fields are blank, the info labels fall back to a dash
        // and current_file is null.
        w.deselect_all_files();
        QCOMPARE(f.field("Filename")->text(), QString());
        QCOMPARE(w.file_info_labels.value("Codec")->text(), QString("-"));
        QVERIFY(!w.current_file);
    }

    // Both rows make the same edit. The expected title applies to the table cell and to the disk,
    // which have to agree once the question is answered.
    void live_edit_then_prompt_answers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title_after");
        QTest::newRow("no restores from disk") << int(QMessageBox::No) << "Fixture Title";
        QTest::newRow("yes saves") << int(QMessageBox::Yes) << "New Title";
    }
    void live_edit_then_prompt_answers() {
        QFETCH(int, answer);
        QFETCH(QString, title_after);
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        f.click_row(0);
        QTest::keyClicks(f.field("Title"), QString()); // focus only
        f.field("Title")->clear();
        QTest::keyClicks(f.field("Title"), "New Title");
        const int title = f.column_of("Title");
        // The cell follows the typing at once while the disk still has the old title; that gap is
        // what the question is about.
        QCOMPARE(f.cell(0, title), QString("New Title"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        QVERIFY(f.w()._unsaved_changes);

        // Queued before the click, because the question opens while the click is being handled.
        f.prompts.answers.push_back(QMessageBox::StandardButton(answer));
        f.click_row(1);
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"question|Unsaved Changes|Save changes to a.mp3?"});
        const auto q = f.prompts.boxes()[0];
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(q.default_button, QMessageBox::Yes);
        // After No the cell has to go back from "New Title" to "Fixture Title", so the edit is
        // dropped from the table too and not just left unsaved.
        QCOMPARE(f.cell(0, title), title_after);
        QCOMPARE(on_disk(paths[0], "title"), title_after);
        QCOMPARE(f.w().current_file->filename, QString("b.mp3"));
        QVERIFY(!f.w()._unsaved_changes);
    }

    // Values go to disk verbatim: the blanks around the artist survive, and a cleared genre reads
    // back as empty.
    void save_writes_fields_as_typed() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.flac", "a.flac"}}));
        f.click_row(0);
        f.field("Genre")->clear();
        f.field("Artist")->setText("  spaced  ");
        f.w().id3v24_radio->setChecked(true);
        QTest::keyClick(f.field("Artist"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.status(), QString("Saved: a.flac (ID3: v2.4)"));
        QCOMPARE(on_disk(paths[0], "genre"), QString());
        QCOMPARE(on_disk(paths[0], "artist"), QString("  spaced  "));
        QVERIFY(!f.w()._unsaved_changes);
        QCOMPARE(f.w().undo_stack.size(), size_t(1));
        QCOMPARE(f.w().undo_stack.back().description, QString("Save a.flac"));
        // The record holds the two tags typed into, with what was on disk before and after.
        const TagUndoFile& entry = f.w().undo_stack.back().files[0];
        // The two lists run in parallel: artist goes from "Fixture Artist" to "  spaced  ", genre
        // from "Rock" to empty. Genre was edited first but artist is listed first, so the record
        // does not follow the order of typing.
        QCOMPARE(entry.tags, (std::vector<std::pair<QString, QString>>{{"artist", "Fixture Artist"},
                                                                       {"genre", "Rock"}}));
        QCOMPARE(entry.after, (std::vector<QString>{"  spaced  ", ""}));
    }

    // Ctrl+S with no row selected is silent: no box, and the status text left by the load stays.
    // With one row selected the same command saves that file, even though nothing was typed.
    void smart_save_by_mode() {
        WindowFixture f;
        f.load(copies({{"untagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        const QString before = f.status();
        QTest::keyClick(f.table(), Qt::Key_S, Qt::ControlModifier); // nothing selected
        QCOMPARE(f.status(), before);
        QVERIFY(f.prompts.boxes().isEmpty());
        f.click_row(1);
        f.w().smart_save();
        QCOMPARE(f.status(), QString("Saved: b.mp3 (ID3: v2.3)"));
    }

    // Deleting the file after it was selected makes the write fail. A failed save must leave no
    // undo record and must keep the unsaved flag, so the typing still counts as pending.
    void save_of_a_vanished_file() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        f.field("Title")->setText("Lost");
        QVERIFY(QFile::remove(paths[0]));
        f.w().save_tags();
        QCOMPARE(f.prompts.boxes().size(), 1);
        QVERIFY2(f.prompts.box_lines()[0].startsWith("critical|Error|Failed to save: "),
                 qPrintable(f.prompts.box_lines()[0]));
        QVERIFY(f.w().undo_stack.empty());
        QVERIFY(f.w()._unsaved_changes);
    }

    // Calling save_tags directly with nothing loaded warns, unlike the silent Ctrl+S with no
    // selection.
    void no_file_selected_warning() {
        WindowFixture f;
        f.w().save_tags();
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"warning|No File Selected|Please select a file to save."});
    }

    void prompt_before_batch_and_before_empty_selection() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        f.click_row(0);
        f.field("Album")->setText("x");
        // Ticking a second row leaves single-file editing for batch mode, so the pending album has
        // to be settled first.
        f.click_checkbox(1); // two rows now
        QCOMPARE(f.prompts.boxes().size(), 1);
        QVERIFY(!f.w().batch_info_widget->isHidden());

        // Nothing is pending here, so this adds no box. The count reaches 2 through the deselect
        // after "y" is typed.
        f.w().deselect_all_files();
        f.click_row(1);
        f.field("Album")->setText("y");
        f.w().deselect_all_files();
        QCOMPARE(f.prompts.boxes().size(), 2);
        QCOMPARE(f.field("Album")->text(), QString());
    }

    void ctrl_z_in_a_field_is_the_programs_undo() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        f.field("Title")->setFocus();
        QTest::keyClicks(f.field("Title"), "X");
        // A line edit has an undo of its own for this key; the window has to take the key before
        // the field does.
        QTest::keyClick(f.field("Title"), Qt::Key_Z, Qt::ControlModifier);
        // Empty history: the typing is thrown away from memory and the panel reloaded.
        QCOMPARE(f.status(), QString("Reverted unsaved changes: a.mp3"));
        QCOMPARE(f.field("Title")->text(), QString("Fixture Title"));
        // With Shift the field keeps the key for itself.
        QTest::keyClicks(f.field("Title"), "Y");
        QTest::keyClick(f.field("Title"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // The surviving Y shows that the program's undo did not run, since that would have
        // reloaded "Fixture Title".
        QCOMPARE(f.field("Title")->text(), QString("YFixture Title"));
    }

    void order_without_comment() {
        // The window is not built yet, so that the settings file is in place when make_window
        // runs.
        WindowFixture f(false);
        fixtures::write(f.settings_path(), R"({"tag_order": ["Filename", "Title", "Artist"]})");
        f.make_window();
        QVERIFY(!f.field("Comment"));
        const QStringList paths = f.load(copies({{"aac.m4a", "a.m4a"}}));
        f.click_row(0);
        f.field("Title")->setText("T");
        f.w().save_tags();
        // Comment and album have no place in the configured order. A save must leave such tags
        // alone and not write them as empty.
        QCOMPARE(on_disk(paths[0], "comment"), QString("Fixture comment"));
        QCOMPARE(on_disk(paths[0], "album"), QString("Fixture Album"));
        QCOMPARE(on_disk(paths[0], "title"), QString("T"));
    }

    void close_asks_about_unsaved_edits() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        f.field("Title")->setText("Pending");
        f.prompts.answers.push_back(QMessageBox::No);
        // A refused close returns false and leaves the window and the typing as they were.
        QVERIFY(!f.w().close());
        QVERIFY(f.w().isVisible());
        QCOMPARE(f.prompts.box_lines().last(),
                 QString("question|Unsaved Changes|You have unsaved changes. Are you sure you "
                         "want to exit?"));
        QCOMPARE(f.prompts.boxes().last().default_button, QMessageBox::No);
        QCOMPARE(f.field("Title")->text(), QString("Pending"));
        // Swaps the pending state: a modified batch tag is set and the single-file flag is cleared
        // before the second close.
        f.w().batch_modified_tags.insert("Title");
        f.w()._unsaved_changes = false;
        f.prompts.answers.push_back(QMessageBox::Yes);
        QVERIFY(f.w().close());
        // Yes here means leave without saving, so a freshly opened copy still has the old title.
        QCOMPARE(AudioFile(f.ws.file("a.mp3")).get_tag("title"), QString("Fixture Title"));
    }
};

QTEST_MAIN(TestEditor)
#include "test_editor.moc"
