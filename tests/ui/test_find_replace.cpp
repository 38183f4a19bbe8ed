// Find and replace through the window: the dialog's layout and preview, and the command that
// writes the previewed values, checked on disk, in the undo history and in the tag editor.

#include "modal_script.h"
#include "table_text.h"
#include "ui/dialogs/find_replace_dialog.h"
#include "ui/keyboard_access.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

// Drives the find and replace dialog and the window command behind it over fixture audio files,
// then reads the outcome back. Some tests build the dialog directly on a list of files and check
// its preview table and get_replace_data(); others open it through open_find_replace() with a
// scripted modal, or hand changes straight to apply_replace_data(). The script has to be
// registered before the command runs, because the command returns only after the dialog has
// closed. Each test makes its own WindowFixture.
class TestFindReplace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dialog_layout_and_texts() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        FindReplaceDialog d(f.w().audio_files, TAG_INFO(), &f.w());
        QCOMPARE(d.windowTitle(), QString("Find & Replace"));
        QCOMPARE(d.minimumSize(), QSize(800, 500));
        QCOMPARE(d.find_input->placeholderText(), QString("Text to find"));
        QCOMPARE(d.replace_input->placeholderText(), QString("Replacement text (empty to delete)"));
        QCOMPARE(d.case_sensitive_cb->text(), QString("Case sensitive"));
        QVERIFY(!d.case_sensitive_cb->isChecked());
        QStringList groups;
        for (const QGroupBox* g : d.findChildren<QGroupBox*>())
            groups << g->title();
        QCOMPARE(groups, (QStringList{"Preview", "Find", "Replace with", "Target Tags"}));
        // One box per tag, in table order, all ticked, side by side.
        QStringList labels;
        // -1 stands for no box seen yet. From the second tag on, each box must have the y of the
        // one before it, which makes a single row.
        int y = -1;
        for (const auto& info : TAG_INFO()) {
            const QCheckBox* box = d.tag_checkboxes.value(info.name);
            QVERIFY(box && box->isChecked());
            labels << box->text();
            QVERIFY(y < 0 || box->y() == y);
            y = box->y();
        }
        QCOMPARE(labels.first(), QString("Album Artist"));
        QCOMPARE(labels.size(), 10);
        QCOMPARE(headers(d.preview_table), (QStringList{"Filename", "Tag", "Before", "After"}));
        QCOMPARE(shown_text(d.apply_btn->text()), QString("Replace All"));
        QVERIFY(!d.apply_btn->isEnabled());
        QCOMPARE(d.preview_table->rowCount(), 0); // no preview until something is typed
    }

    void preview_follows_every_input() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        f.w().audio_files[0]->set_tag("genre", "the THEME"); // pending edits count too
        FindReplaceDialog d(f.w().audio_files, TAG_INFO(), &f.w());
        d.find_input->setText("the");
        d.replace_input->setText("X");
        // Case is ignored by default and a match may sit inside a word: in "the THEME" both "the"
        // and the "THE" of "THEME" are replaced, giving "X XME". The two matches share one row,
        // because a row stands for one value.
        QCOMPARE(preview_rows(d.preview_table), (QStringList{"a.mp3 | Genre | the THEME | X XME"}));
        QVERIFY(is_changed_cell(d.preview_table->item(0, 3)));
        QVERIFY(!is_changed_cell(d.preview_table->item(0, 2)));
        QVERIFY(d.apply_btn->isEnabled());

        d.case_sensitive_cb->setChecked(true);
        QCOMPARE(preview_rows(d.preview_table),
                 (QStringList{"a.mp3 | Genre | the THEME | X THEME"}));
        d.find_input->setText("Fixture ");
        d.replace_input->clear();
        // The boxes are keyed by the tag's name, such as "AlbumArtist", not by the label "Album
        // Artist" or the lower-case key that a change carries. value() returns null for an unknown
        // name, so a misspelt one would crash here.
        d.tag_checkboxes.value("Genre")->setChecked(false);
        d.tag_checkboxes.value("Composer")->setChecked(false);
        d.tag_checkboxes.value("AlbumArtist")->setChecked(false);
        QCOMPARE(preview_rows(d.preview_table),
                 (QStringList{"a.mp3 | Artist | Fixture Artist | Artist",
                              "a.mp3 | Album | Fixture Album | Album",
                              "a.mp3 | Title | Fixture Title | Title",
                              "b.flac | Artist | Fixture Artist | Artist",
                              "b.flac | Album | Fixture Album | Album",
                              "b.flac | Title | Fixture Title | Title"}));
        const std::vector<TagValueChange> data = d.get_replace_data();
        QCOMPARE(int(data.size()), 6);
        // Changes follow the preview's order, file by file, so with three rows for a.mp3 index 3
        // is the first one of b.flac. The change points at the window's own AudioFile and does not
        // own it, so it must not outlive the file list.
        QCOMPARE(data[3].audio_file, f.w().audio_files[1].get());
        QCOMPARE(data[3].file_tag, QString("artist"));
        QCOMPARE(data[3].new_value, QString("Artist"));

        // A text found nowhere, no tag ticked, or no text at all: nothing to do.
        d.find_input->setText("nowhere");
        QCOMPARE(d.preview_table->rowCount(), 0);
        QVERIFY(!d.apply_btn->isEnabled());
        // The button is enabled again first, so that its disabled state after the loop can come
        // only from the unticked tags.
        d.find_input->setText("Fixture");
        QVERIFY(d.apply_btn->isEnabled());
        for (QCheckBox* box : qAsConst(d.tag_checkboxes))
            box->setChecked(false);
        QCOMPARE(d.preview_table->rowCount(), 0);
        QVERIFY(!d.apply_btn->isEnabled());
        d.tag_checkboxes.value("Title")->setChecked(true);
        QVERIFY(d.apply_btn->isEnabled());
        d.find_input->clear();
        QCOMPARE(d.preview_table->rowCount(), 0);
        QVERIFY(!d.apply_btn->isEnabled());
        QVERIFY(d.get_replace_data().empty());
    }

    // A long preview makes its far rows later. Typing on before they are made leaves only the
    // rows of the latest preview, each showing the change the apply would write.
    void long_preview_rows_show_the_latest_keystroke() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        const QStringList keys = {"title", "artist", "album", "genre", "composer"};
        std::vector<std::shared_ptr<AudioFile>> files;
        for (int i = 0; i < 60; ++i) {
            // Sixty separate objects share one path and differ only in their pending values, from
            // "title 0 value" to "title 59 value". Nothing is saved, so the file itself stays as
            // it was.
            files.push_back(std::make_shared<AudioFile>(path));
            for (const QString& key : keys)
                files.back()->set_tag(key, QString("%1 %2 value").arg(key).arg(i));
        }
        FindReplaceDialog d(files, TAG_INFO(), &f.w());
        d.resize(800, 500);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.find_input->setText("value");
        // The row count is complete at once, 60 files times 5 tags, while the cells of row 299 do
        // not exist yet. The test needs this gap: the changes below have to arrive while the first
        // preview is still unfinished.
        QCOMPARE(d.preview_table->rowCount(), 300);
        QVERIFY(!d.preview_table->item(299, 0)); // the far rows are still to come
        d.tag_checkboxes.value("Genre")->setChecked(false);
        d.replace_input->setText("V");
        // The checks below read cells in all 240 rows, so the rows still to come must be made
        // first.
        d.finish_preview_fill();

        const std::vector<TagValueChange> data = d.get_replace_data();
        QCOMPARE(int(data.size()), 240);
        QStringList expected;
        for (const TagValueChange& c : data) {
            QString label;
            for (const TagInfoEntry& info : TAG_INFO())
                if (info.key == c.file_tag)
                    label = info.label;
            // The three-argument arg() fills the places in one pass, so a percent sign inside a
            // value would not be taken for a place marker.
            expected << QString("a.mp3 | %1 | %2 | %3")
                            .arg(label, c.audio_file->get_tag(c.file_tag), c.new_value);
        }
        QCOMPARE(preview_rows(d.preview_table), expected);
        // The expected rows come from the dialog's own data, so this literal ties them to the
        // latest input: the 60th file, its last ticked tag, and "value" turned into "V".
        QCOMPARE(expected.last(), QString("a.mp3 | Composer | composer 59 value | composer 59 V"));
        for (int row = 0; row < 240; ++row)
            QVERIFY(is_changed_cell(d.preview_table->item(row, 3)));
    }

    void replace_all_writes_and_undo_restores() {
        WindowFixture f;
        const QStringList paths = f.load(
            copies({{"tagged.mp3", "a.mp3"}, {"untagged.wav", "b.wav"}, {"aac.m4a", "c.m4a"}}));
        when_modal_opens<FindReplaceDialog>([](FindReplaceDialog& d) {
            d.find_input->setText("fixture");
            // The replacement is plain text: "$1" must reach the file as typed and not be read as
            // a reference to a matched group.
            d.replace_input->setText("$1 (Live)");
            d.apply_btn->click();
        });
        f.w().open_find_replace();
        // a.mp3: five values (its comment is not one of the ten); c.m4a: six.
        QCOMPARE(f.status(), QString("Replaced 11 tag value(s)"));
        QCOMPARE(on_disk(paths[0], "title"), QString("$1 (Live) Title"));
        QCOMPARE(on_disk(paths[2], "comment"), QString("$1 (Live) comment"));
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("$1 (Live) Title"));
        QCOMPARE(f.w().undo_stack.back().description, QString("Find & Replace (2 files)"));
        QCOMPARE(int(f.w().undo_stack.back().files.size()), 2);
        QVERIFY(f.prompts.boxes().isEmpty());

        f.w().undo();
        QCOMPARE(f.status(), QString("Undo: Find & Replace (2 files) (2 file(s) restored)"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        QCOMPARE(on_disk(paths[2], "comment"), QString("Fixture comment"));
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Fixture Title"));
    }

    void a_value_emptied_removes_the_tag() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.flac", "a.flac"}}));
        // The command is called without the dialog. An empty new value is counted as a replacement
        // like another, although it removes the tag.
        f.w().apply_replace_data({{f.w().audio_files[0].get(), "genre", ""}});
        QCOMPARE(f.status(), QString("Replaced 1 tag value(s)"));
        QCOMPARE(on_disk(paths[0], "genre"), QString());
        QCOMPARE(on_disk(paths[0], "mood"), QString("calm"));
    }

    // A read-only file and a file gone from disk fail; the files around them are written.
    void failures_are_listed_and_the_rest_is_written() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"},
                                                 {"tagged.flac", "b_locked.flac"},
                                                 {"tagged.wav", "c_gone.wav"},
                                                 {"aac.m4a", "d.m4a"}}));
        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::ReadGroup);
        // The file goes only after loading, so the window still holds an AudioFile for it and the
        // failure comes at writing time.
        QVERIFY(QFile::remove(paths[2]));
        std::vector<TagValueChange> changes;
        for (const auto& file : f.w().audio_files) {
            // Two awkward values: a line break, and 10,000 characters (5 times 2000) ending in a
            // space. Both must come back from disk unaltered.
            changes.push_back({file.get(), "title", "Line one\nLine two"});
            changes.push_back({file.get(), "album", QString("long ").repeated(2000)});
        }
        f.w().apply_replace_data(changes);
        // Values are counted but errors are listed per file: of 4 files with 2 changes each, two
        // files fail, leaving 2 x 2 = 4 replacements and one line for each failed file.
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{QString("warning|Completed with Errors|Applied 4 replacement(s).\n\n"
                                     "Errors:\nb_locked.flac: Permission denied: '%1'\n"
                                     "c_gone.wav: No such file or directory: '%2'")
                                 .arg(paths[1], paths[2])});
        for (int i : {0, 3}) {
            QCOMPARE(on_disk(paths[i], "title"), QString("Line one\nLine two"));
            QCOMPARE(on_disk(paths[i], "album"), QString("long ").repeated(2000));
        }
        // The failed file holds what is on disk, nothing pending.
        AudioFile& locked = *f.w().audio_files[1];
        QCOMPARE(locked.get_tag("title"), QString("Fixture Title"));
        QVERIFY(!locked.has_unsaved_changes());
        QCOMPARE(f.cell(1, f.column_of("Title")), QString("Fixture Title"));
    }

    void editor_shows_the_new_values() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        f.click_row(0);
        f.field("Genre")->setText("Typed Fixture"); // unsaved typing is written with the rest
        QVERIFY(f.w()._unsaved_changes);
        when_modal_opens<FindReplaceDialog>([](FindReplaceDialog& d) {
            d.find_input->setText("Fixture");
            d.replace_input->setText("Mine");
            d.apply_btn->click();
        });
        f.w().open_find_replace();
        QCOMPARE(f.field("Title")->text(), QString("Mine Title"));
        // The typed genre was not on disk when the command started, yet it was searched too:
        // "Typed Fixture" became "Typed Mine". The typing must therefore reach the file object
        // before the dialog looks for matches.
        QCOMPARE(f.field("Genre")->text(), QString("Typed Mine"));
        QVERIFY(!f.w()._unsaved_changes);
        QCOMPARE(on_disk(paths[0], "genre"), QString("Typed Mine"));
    }

    void editor_keeps_typing_when_its_file_fails() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        f.field("Genre")->setText("Typed");
        QFile::setPermissions(paths[0], QFile::ReadOwner | QFile::ReadGroup);
        f.w().apply_replace_data({{f.w().audio_files[0].get(), "title", "New"}});
        QCOMPARE(f.prompts.boxes().size(), 1);
        // On failure the editor must not be refilled from the file, or the typing would be lost.
        // The flag stays set so that it still counts as unsaved, and the refused "New" does not
        // appear in Title.
        QCOMPARE(f.field("Genre")->text(), QString("Typed"));
        QCOMPARE(f.field("Title")->text(), QString("Fixture Title"));
        QVERIFY(f.w()._unsaved_changes);
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
    }

    void cancel_or_no_files_changes_nothing() {
        WindowFixture f;
        f.w().open_find_replace();
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"information|No Files|Please add audio files first."});

        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        const QByteArray before = fixtures::read(paths[0]);
        when_modal_opens<FindReplaceDialog>([](FindReplaceDialog& d) {
            d.find_input->setText("Fixture");
            d.cancel_btn->click();
        });
        f.w().open_find_replace();
        // Comparing the raw bytes also catches a save that leaves the tag values equal but changes
        // the file.
        QCOMPARE(fixtures::read(paths[0]), before);
        QVERIFY(f.w().undo_stack.empty());
    }
};

QTEST_MAIN(TestFindReplace)
#include "test_find_replace.moc"
