// The name tool commands on a real window: dialogs run modally and are driven as a user would,
// files are checked on disk, then the undo record takes the change back.

#include "model/audio_paths.h"
#include "name_tool_helpers.h"
#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"
#include "window_fixture.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

#include <unistd.h>

using Command = void (Corvanel::*)();
// Lets the member function pointer be stored in a QVariant, which the columns of a test data table
// need. It has to stand at namespace scope, before the first use of the type in a slot.
Q_DECLARE_METATYPE(Command)

class TestNameTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with no_files by its name and runs that slot once for each row, with the
    // row's command.
    void no_files_data() {
        QTest::addColumn<Command>("command");
        QTest::newRow("rename") << &Corvanel::open_rename_dialog;
        QTest::newRow("tags from names") << &Corvanel::open_generate_tags_dialog;
        QTest::newRow("numbering") << &Corvanel::open_auto_numbering_dialog;
    }
    void no_files() {
        QFETCH(Command, command);
        WindowFixture fx;
        bool seen = false;
        // A guard for the failing case: if a command did open its dialog, it would be rejected,
        // and the test would fail on the flag instead of waiting in a modal loop.
        when_dialog_opens<QDialog>([](QDialog& d) { d.reject(); }, &seen);
        (fx.w().*command)();
        QVERIFY(!seen);
        // Checks the number of prompts apart from the text, so that a second prompt of another
        // kind would be noticed too.
        QCOMPARE(fx.prompts.shown.size(), 1);
        QCOMPARE(fx.prompts.box_lines(),
                 QStringList{"information|No Files|Please add audio files first."});
    }

    void rename_then_undo() {
        WindowFixture fx;
        const QStringList paths = fx.load(copies(
            {{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"untagged.wav", "c.wav"}}));
        // The tags are changed on disk after the window has loaded the file, so the model is told
        // to load it again. Without that the preview would still use the old title and track.
        write_tags(paths[1], {{"title", "Other: Song"}, {"tracknumber", "7"}});
        fx.w().audio_files[1]->load();
        bool seen = false;
        // The handler must be set up before the command, because the command runs the dialog
        // modally and returns only once the dialog has closed.
        when_dialog_opens<FileRenameDialog>(
            [](FileRenameDialog& d) {
                d.set_pattern("{track} - {title}");
                d.rename_btn->click();
            },
            &seen);
        fx.w().open_rename_dialog();
        QVERIFY(seen);
        QVERIFY(fx.prompts.shown.isEmpty());
        QCOMPARE(fx.status(), QString("Renamed 2 files"));
        // The fixture's track is stored as "3/12"; the name takes the part before the slash and
        // pads it to 03.
        const QString first = fx.ws.file("03 - Fixture Title.mp3");
        // The colon of the title becomes an underscore in the file name, while the tag itself is
        // not touched.
        const QString second = fx.ws.file("07 - Other_ Song.flac");
        QVERIFY(QFile::exists(first) && QFile::exists(second));
        QVERIFY(!QFile::exists(paths[0]) && !QFile::exists(paths[1]));
        QVERIFY(QFile::exists(paths[2])); // its pattern could not be filled
        // The model must follow the file to its new path, or later saves and the undo would look
        // for the old one.
        QCOMPARE(fx.w().audio_files[0]->filepath, first);
        QCOMPARE(fx.names_in_table(),
                 (QStringList{"03 - Fixture Title.mp3", "07 - Other_ Song.flac", "c.wav"}));
        QCOMPARE(on_disk(first, "title"), QString("Fixture Title"));
        QCOMPARE(int(fx.w().undo_stack.size()), 1);
        QCOMPARE(fx.w().undo_stack.back().type, QString("rename"));
        QCOMPARE(fx.w().undo_stack.back().description, QString("Rename 2 files"));
        // Both renames share one undo record, so a single undo takes back the whole command.
        QCOMPARE(int(fx.w().undo_stack.back().renames.size()), 2);

        fx.w().undo();
        QCOMPARE(fx.status(), QString("Undo: Rename 2 files (2 file(s) restored)"));
        QVERIFY(QFile::exists(paths[0]) && QFile::exists(paths[1]));
        QVERIFY(!QFile::exists(first) && !QFile::exists(second));
        QCOMPARE(fx.names_in_table(), (QStringList{"a.mp3", "b.flac", "c.wav"}));
    }

    void rename_cancelled_changes_nothing() {
        WindowFixture fx;
        const QStringList paths = fx.load(copies({{"tagged.mp3", "a.mp3"}}));
        bool seen = false;
        when_dialog_opens<FileRenameDialog>(
            [](FileRenameDialog& d) {
                // The pattern gives a valid new name, so it is the cancel button alone that keeps
                // the file as it is.
                d.set_pattern("{title}");
                d.cancel_btn->click();
            },
            &seen);
        fx.w().open_rename_dialog();
        QVERIFY(seen);
        QVERIFY(QFile::exists(paths[0]));
        QVERIFY(fx.w().undo_stack.empty());
        QVERIFY(fx.prompts.shown.isEmpty());
    }

    // Refusals and failures at apply time: each file keeps its name, the others go on.
    void rename_errors() {
        WindowFixture fx;
        const QStringList paths = fx.load(
            copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"tagged.wav", "c.wav"}}));
        // The dialog is built but not run. That way its data can be taken first and the disk
        // changed afterwards, before the data is applied.
        FileRenameDialog dialog(fx.w().audio_files, &fx.w());
        dialog.set_pattern("{title} {artist}");
        const auto data = dialog.get_rename_data();
        // All three targets have the same stem, yet their extensions differ, so the preview sees
        // no conflict and hands over all of them.
        QCOMPARE(int(data.size()), 3);
        // After the preview: a name appears, a file disappears.
        fixtures::write(fx.ws.file("Fixture Title Fixture Artist.mp3"), "in the way");
        QFile::remove(paths[1]);
        fx.w().apply_rename_data(data);

        QCOMPARE(fx.prompts.shown.size(), 1);
        // The two errors name different things: an occupied target is reported by the new name, a
        // missing source by the old one. They come in the order of the files.
        QCOMPARE(fx.prompts.box_lines(),
                 QStringList{"warning|Rename Completed with Errors|Renamed 1 of 3 files.\n\n"
                             "Errors:\nFixture Title Fixture Artist.mp3: File already exists\n"
                             "b.flac: No such file or directory"});
        QVERIFY(QFile::exists(paths[0]));
        // The content is compared, not just the existence, to show that the file in the way was
        // not overwritten.
        QCOMPARE(fixtures::read(fx.ws.file("Fixture Title Fixture Artist.mp3")),
                 QByteArray("in the way"));
        QVERIFY(QFile::exists(fx.ws.file("Fixture Title Fixture Artist.wav")));
        // The record counts the one rename that worked, not the three that were asked for.
        QCOMPARE(fx.w().undo_stack.back().description, QString("Rename 1 files"));
        QCOMPARE(fx.names_in_table(),
                 (QStringList{"a.mp3", "b.flac", "Fixture Title Fixture Artist.wav"}));
    }

    void rename_nothing_done_pushes_nothing() {
        WindowFixture fx;
        const QStringList paths = fx.load(copies({{"tagged.mp3", "a.mp3"}}));
        FileRenameDialog dialog(fx.w().audio_files, &fx.w());
        dialog.set_pattern("{title}");
        // The only file goes away between building the preview and applying it, so the rename
        // fails and no undo record may appear.
        QFile::remove(paths[0]);
        fx.w().apply_rename_data(dialog.get_rename_data());
        QVERIFY(fx.w().undo_stack.empty());
        QCOMPARE(fx.prompts.shown[0].text,
                 QString("Renamed 0 of 1 files.\n\nErrors:\na.mp3: No such file or directory"));
    }

    // A line break in a name is just a character; a name that is not valid UTF-8 cannot be
    // opened by a decoded name, so that file is reported and stays out of the list, untouched.
    void odd_names_on_disk() {
        WindowFixture fx;
        const QString newline = fx.ws.copy("tagged.mp3", "line\nbreak.mp3");
        const QString plain = fx.ws.copy("tagged.mp3", "stand-in.mp3");
        // The title is written while the file still has a normal name, because afterwards no
        // QString can address it.
        write_tags(plain, {{"title", "Other"}});
        // The byte 0xff never occurs in valid UTF-8, so the path is put together from bytes and
        // renamed with the C function. This array must stay unchanged until the slot ends: the
        // guard below keeps a pointer into it and unlinks the file, also when a check fails early,
        // before the folder of the fixture is removed.
        const QByteArray raw = QFile::encodeName(fx.ws.root()) + "/bad\xff.mp3";
        QCOMPARE(::rename(QFile::encodeName(plain).constData(), raw.constData()), 0);
        // The temporary folder cannot name it to remove it.
        const std::unique_ptr<const char, void (*)(const char*)> remove_raw(
            raw.constData(), [](const char* path) { ::unlink(path); });
        fx.ws.copy("tagged.mp3", "also.mp3");
        // The new name will be "Also.mp3" for "also.mp3", a change of case only. It must go
        // through and not be taken for a conflict of the file with itself.
        write_tags(fx.ws.file("also.mp3"), {{"title", "Also"}});
        // A folder walk finds it by its bytes and hands it on refused; loading reports it.
        const QStringList found = audio_files_in_folder(fx.ws.root(), true);
        QCOMPARE(found.size(), 3);
        fx.w().load_files(found);
        // Three paths were handed in and two are listed; the refused file must not stop the others
        // from loading.
        QCOMPARE(fx.names_in_list(), (QStringList{"also.mp3", "line\nbreak.mp3"}));
        QCOMPARE(fx.prompts.boxes().size(), 1);
        // The expected name goes through decodeName as well, so it holds whatever Qt puts in place
        // of the bad byte.
        QVERIFY2(fx.prompts.boxes()[0].text.contains(QFile::decodeName("bad\xff.mp3") +
                                                     ": the file name is not valid UTF-8"),
                 qPrintable(fx.prompts.boxes()[0].text));

        FileRenameDialog dialog(fx.w().audio_files, &fx.w());
        dialog.set_pattern("{title}");
        fx.w().apply_rename_data(dialog.get_rename_data());
        QCOMPARE(fx.status(), QString("Renamed 2 files"));
        QVERIFY(QFile::exists(fx.ws.file("Fixture Title.mp3")));
        QVERIFY(!QFile::exists(newline));
        // access takes the raw bytes. QFile::exists needs a QString, which cannot name this file.
        QVERIFY(::access(raw.constData(), F_OK) == 0);
        fx.w().undo();
        QVERIFY(QFile::exists(newline));
        QVERIFY(QFile::exists(fx.ws.file("also.mp3")));
        QVERIFY(::access(raw.constData(), F_OK) == 0);
    }

    void tags_from_names_then_undo() {
        WindowFixture fx;
        const QStringList paths = fx.load(copies({{"tagged.mp3", "01 - Alpha.mp3"},
                                                  {"tagged.flac", "2 - Beta - Live.flac"},
                                                  {"tagged.wav", "nothing to see.wav"}}));
        bool seen = false;
        when_dialog_opens<TagFromFilenameDialog>(
            [](TagFromFilenameDialog& d) {
                // The first " - " ends the track, and the title takes all the rest, so "2 - Beta -
                // Live" gives track 2 and title "Beta - Live". The third name has no " - " and is
                // skipped.
                d.set_pattern("{track} - {title}");
                d.apply_btn->click();
            },
            &seen);
        fx.w().open_generate_tags_dialog();
        QVERIFY(seen);
        QVERIFY(fx.prompts.shown.isEmpty());
        QCOMPARE(fx.status(), QString("Applied tags to 2 files"));
        QCOMPARE(on_disk(paths[0], "tracknumber"), QString("01"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Alpha"));
        QCOMPARE(on_disk(paths[1], "tracknumber"), QString("02"));
        QCOMPARE(on_disk(paths[1], "title"), QString("Beta - Live"));
        QCOMPARE(on_disk(paths[2], "title"), QString("Fixture Title"));
        // The table has to show the new value too, not just the file.
        QCOMPARE(fx.cell(0, fx.column_of("Title")), QString("Alpha"));
        QCOMPARE(fx.w().undo_stack.back().description, QString("Generate tags (2 files)"));

        fx.w().undo();
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        // Undo brings back the stored text with its total, "3/12", not merely the number 3.
        QCOMPARE(on_disk(paths[1], "tracknumber"), QString("3/12"));
        QCOMPARE(fx.cell(0, fx.column_of("Title")), QString("Fixture Title"));
    }

    // A white-space value removes the tag; an all-empty row is left alone.
    void tags_from_names_empty_values() {
        WindowFixture fx;
        // In the first name only the title is blank. In the second, both fields capture a single
        // space, so it has no value to write.
        const QStringList paths =
            fx.load(copies({{"tagged.mp3", "Artist -  .mp3"}, {"tagged.flac", "  -  .flac"}}));
        TagFromFilenameDialog dialog(fx.w().audio_files, &fx.w());
        dialog.set_pattern("{artist} - {title}");
        fx.w().apply_tag_data(dialog.get_tag_data());
        QCOMPARE(fx.status(), QString("Applied tags to 1 files"));
        QCOMPARE(on_disk(paths[0], "artist"), QString("Artist"));
        // An empty QString also equals a missing one here, so this passes when the tag is gone
        // from the file.
        QCOMPARE(on_disk(paths[0], "title"), QString());
        QCOMPARE(on_disk(paths[1], "title"), QString("Fixture Title"));
    }

    void tags_from_names_failure_keeps_disk_state() {
        WindowFixture fx;
        const QStringList paths =
            fx.load(copies({{"tagged.mp3", "01 - A.mp3"}, {"tagged.flac", "02 - B.flac"}}));
        // The file can still be read but no longer written, so loading and the preview work and
        // the failure comes when the tags are saved.
        QFile::setPermissions(paths[1], QFileDevice::ReadOwner);
        TagFromFilenameDialog dialog(fx.w().audio_files, &fx.w());
        dialog.set_pattern("{track} - {title}");
        fx.w().apply_tag_data(dialog.get_tag_data());
        // Write access is given back before the first check, since a failing check leaves the slot
        // at once and would skip this line.
        QFile::setPermissions(paths[1], QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fx.prompts.shown.size(), 1);
        // Only the start of the message is compared; the reason after the file name is left open.
        QVERIFY2(fx.prompts.box_lines()[0].startsWith("warning|Apply Completed with Errors|"
                                                      "Applied tags to 1 of 2 files.\n\n"
                                                      "Errors:\n02 - B.flac: "),
                 qPrintable(fx.prompts.box_lines()[0]));
        QCOMPARE(on_disk(paths[0], "title"), QString("A"));
        // After the failed save the model must hold the title that is still in the file, not the
        // "B" it was about to write.
        QCOMPARE(fx.w().audio_files[1]->get_tag("title"), QString("Fixture Title"));
        QCOMPARE(fx.cell(1, fx.column_of("Title")), QString("Fixture Title"));
    }

    void numbering_selected_then_undo() {
        WindowFixture fx;
        const QStringList paths = fx.load(copies({{"tagged.mp3", "a.mp3"},
                                                  {"tagged.flac", "b.flac"},
                                                  {"aac.m4a", "c.m4a"},
                                                  {"tagged.wav", "d.wav"}}));
        QStringList before;
        for (const QString& path : paths)
            before << on_disk(path, "tracknumber");
        // The boxes are clicked out of order on purpose. The numbers must follow the table: a.mp3
        // gets 1, c.m4a 2 and d.wav 3, while b.flac is passed over and uses up no number.
        fx.click_checkbox(2);
        fx.click_checkbox(0);
        fx.click_checkbox(3);
        bool seen = false;
        when_dialog_opens<AutoNumberingDialog>(
            [](AutoNumberingDialog& d) {
                // A failing check here leaves only the lambda, not the test slot, and the click on
                // the apply button below would then not be reached.
                QVERIFY(d.selected_files_radio->isChecked());
                QCOMPARE(d.selected_files_radio->text(),
                         QString("Number selected files only (3 files)"));
                d.apply_btn->click();
            },
            &seen);
        fx.w().open_auto_numbering_dialog();
        QVERIFY(seen);
        QCOMPARE(fx.status(), QString("Numbered 3 files"));
        QCOMPARE(on_disk(paths[0], "tracknumber"), QString("01"));
        QCOMPARE(on_disk(paths[1], "tracknumber"), before[1]);
        QCOMPARE(on_disk(paths[2], "tracknumber"), QString("2")); // M4A: no leading zero
        QCOMPARE(on_disk(paths[3], "tracknumber"), QString("03"));
        QCOMPARE(fx.w().undo_stack.back().description, QString("Auto-numbering (3 files)"));
        fx.w().undo();
        // Goes over all four files, so the one that was not selected is checked again after the
        // undo.
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(on_disk(paths[i], "tracknumber"), before[i]);
    }

    void numbering_reports_failures() {
        WindowFixture fx;
        QList<QPair<QString, QString>> list;
        for (int i = 0; i < 8; ++i)
            list << qMakePair(QString("tagged.mp3"), QString("f%1.mp3").arg(i));
        const QStringList paths = fx.load(list);
        // Seven of the eight files are removed after loading, which is more than the message lists
        // one by one. Only f0.mp3 can still be numbered.
        for (int i = 1; i < 8; ++i)
            QFile::remove(paths[i]);
        // No row is selected in the window's table, so the dialog starts with all files and its
        // data covers all eight.
        AutoNumberingDialog dialog(fx.w().audio_files, fx.table(), &fx.w());
        fx.w().apply_numbering_data(dialog.get_numbering_data());
        QCOMPARE(fx.prompts.shown.size(), 1);
        const QString box = fx.prompts.box_lines()[0];
        QVERIFY2(box.startsWith("warning|Numbering Completed with Errors|Numbered 1 of 8 "
                                "files.\n\nErrors:\nf1.mp3: "),
                 qPrintable(box));
        // The heading has 3 line breaks. The 5 listed errors have 4 between them, and the closing
        // line adds 1, which makes the other 5. Of 7 failures, 5 are listed and 2 are counted in
        // that closing line.
        QCOMPARE(box.count('\n'), 3 + 5);
        QVERIFY(box.endsWith("\n... and 2 more errors"));
        QCOMPARE(on_disk(paths[0], "tracknumber"), QString("01"));
    }
};

// Each use of this macro defines a main function, so this file and the dialog tests have to be
// built as separate programs.
QTEST_MAIN(TestNameTools)
#include "test_name_tools.moc"
