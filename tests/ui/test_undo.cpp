// Undo through the main window: tag records, the empty-history revert and rename records.
#include "window_fixture.h"

#include <QRadioButton>

namespace {
// Exercises the main window's undo by changing files through it or through its file objects,
// calling undo and comparing the disk, the table, the editor and the messages. A record has to be
// taken before the change it reverses, and undo works from the newest record back. The tests also
// cover a full history, an empty one, files that are gone, locked or removed from the list, and a
// hand-made rename record. Fixture copies keep the state of one test away from the next.
int id3_major_version(const QString& path) {
    const QByteArray head = fixtures::read(path).left(4);
    // The byte after "ID3" holds the major version, so 3 means v2.3 and 4 means v2.4. A file that
    // does not start with a tag gives -1.
    return head.startsWith("ID3") ? head[3] : -1;
}
} // namespace

class TestUndo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twenty_of_twenty_one_saves() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"untagged.mp3", "a.mp3"}}));
        f.click_row(0);
        // Each save records the state before it: the record of save 1 holds no title, that of save
        // 2 holds v1, and that of save 21 holds v20.
        for (int i = 1; i <= 21; ++i) {
            f.field("Title")->setText(QString("v%1").arg(i));
            f.w().save_tags();
        }
        // The history holds at most 20 records, so the 21st save pushes out the oldest one. Twenty
        // undos then step from v21 back to v1.
        QCOMPARE(f.w().undo_stack.size(), size_t(20));
        for (int i = 0; i < 20; ++i)
            f.w().undo();
        // The first save (from no title to v1) is gone; the oldest left goes back to v1.
        QCOMPARE(on_disk(paths[0], "title"), QString("v1"));
        QCOMPARE(f.status(), QString("Undo: Save a.mp3 (1 file(s) restored)"));
        QCOMPARE(f.field("Title")->text(), QString("v1"));
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("v1"));
    }

    void version_chosen_at_undo_time() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        f.field("Album")->setText("Changed");
        f.w().save_tags(); // written as v2.3
        QCOMPARE(id3_major_version(paths[0]), 3);
        // The radio button is changed after the save, so the record was made while v2.3 was in
        // use. The v2.4 file below shows that undo reads the setting when it runs and does not
        // store it in the record.
        f.w().id3v24_radio->setChecked(true);
        f.w().undo();
        QCOMPARE(id3_major_version(paths[0]), 4);
        QCOMPARE(on_disk(paths[0], "album"), QString("Fixture Album"));
    }

    void empty_history() {
        WindowFixture f;
        f.w().undo();
        QCOMPARE(f.status(), QString("Nothing to undo"));
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        // Typing shows up in the table at once but is not saved, so the history is still empty. In
        // that case undo drops the typed text instead of reporting that there is nothing to do.
        f.field("Title")->setText("typed");
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("typed"));
        f.w().undo();
        QCOMPARE(f.status(), QString("Reverted unsaved changes: a.mp3"));
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Fixture Title"));
        QCOMPARE(f.w().current_file->get_tag("title"), QString("Fixture Title"));
        QVERIFY(!f.w()._unsaved_changes);
    }

    void removed_file_is_skipped() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        Corvanel& w = f.w();
        // The capture has to come before the loop below, which overwrites both titles; the record
        // would otherwise hold "batch".
        w._capture_undo_state({w.audio_files[0].get(), w.audio_files[1].get()},
                              "Batch save (2 files)");
        for (const auto& file : w.audio_files) {
            file->set_tag("title", "batch");
            file->save(3);
        }
        f.click_row(0);
        // Only the list entry goes away, while a.mp3 stays on disk with its new title. Undo must
        // skip it, so the status counts 1 file although the description says 2.
        w.remove_selected();
        w.undo();
        QCOMPARE(f.status(), QString("Undo: Batch save (2 files) (1 file(s) restored)"));
        QCOMPARE(on_disk(paths[0], "title"), QString("batch"));
        QCOMPARE(on_disk(paths[1], "title"), QString("Fixture Title"));
        // After the removal b.flac has moved up to row 0.
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Fixture Title"));
    }

    void failures_are_listed() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        Corvanel& w = f.w();
        w._capture_undo_state({w.audio_files[0].get(), w.audio_files[1].get()}, "Batch");
        // The file vanishes after the capture, so its restore fails while b.flac is still written.
        // The count in the message is therefore 1.
        QVERIFY(QFile::remove(paths[0]));
        w.undo();
        QCOMPARE(f.prompts.boxes().size(), 1);
        // Only the start is compared; the reason after the file name is left open.
        QVERIFY2(f.prompts.box_lines()[0].startsWith(
                     "warning|Undo Error|Restored 1 file(s).\n\nErrors:\na.mp3: "),
                 qPrintable(f.prompts.box_lines()[0]));
        QVERIFY(w.undo_stack.empty()); // not retried
    }

    void failed_restore_of_the_edited_file_keeps_the_typing() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        f.field("Title")->setText("Saved Title");
        f.w().save_tags();
        // The lock comes after the save, so a record exists but can no longer be written back. The
        // album is typed afterwards and stays unsaved, which leaves two states that the failed
        // undo must not mix up.
        QFile::setPermissions(paths[0], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        f.field("Album")->setText("Typed Album");
        f.w().undo();
        // Write permission is given back before the checks, so the final save can succeed.
        QFile::setPermissions(paths[0], QFile::ReadOwner | QFile::WriteOwner);
        // value(0) yields an empty entry if no box was shown, so the comparison fails cleanly
        // instead of reading past the end of the list.
        QCOMPARE(f.prompts.boxes().value(0).title, QString("Undo Error"));
        // The recorded title was not written, so neither the row nor the file in memory has
        // it; the unsaved album is still there to be saved.
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Saved Title"));
        QCOMPARE(f.w().current_file->get_tag("title"), QString("Saved Title"));
        QCOMPARE(f.cell(0, f.column_of("Album")), QString("Typed Album"));
        QCOMPARE(f.field("Album")->text(), QString("Typed Album"));
        QVERIFY(f.w()._unsaved_changes);
        // Saving now writes the typed album together with the title from the last save. Had the
        // failed undo left the recorded title in memory, this save would have put it on disk.
        f.w().save_tags();
        QCOMPARE(on_disk(paths[0], "album"), QString("Typed Album"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Saved Title"));
    }

    // A cover that could not be read when the record was made is not "no cover": undo
    // leaves the file's pictures as they are instead of deleting them.
    void cover_unreadable_at_capture_is_left_alone_data() {
        // QtTest runs the test of the same name once for each row here, so the rule is checked in
        // three file formats.
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("flac") << "tagged.flac";
        QTest::newRow("m4a") << "aac.m4a";
    }
    void cover_unreadable_at_capture_is_left_alone() {
        QFETCH(QString, fixture);
        WindowFixture f;
        // Keeps the extension of the fixture: "tagged.mp3" becomes "a.mp3" and "aac.m4a" becomes
        // "a.m4a".
        const QString path =
            f.load(copies({{fixture, "a" + fixture.mid(fixture.indexOf('.'))}}))[0];
        Corvanel& w = f.w();
        AudioFile& file = *w.audio_files[0];
        const QByteArray bytes = fixtures::read(path);
        const std::optional<QByteArray> cover = file.get_cover_art_data();
        QVERIFY(cover);
        // The order matters: the file is unreadable only during the capture, and its real bytes
        // are back before the change is saved. The title is still restored later, so it must have
        // been recorded from memory and not from the disk.
        fixtures::write(path, "for a moment the file cannot be read"); // a drive that hiccups
        w._capture_undo_state({&file}, "Batch save (1 files)");
        fixtures::write(path, bytes);
        file.set_tag("title", "Changed");
        file.save(3);
        w.undo();
        QCOMPARE(f.status(), QString("Undo: Batch save (1 files) (1 file(s) restored)"));
        QCOMPARE(on_disk(path, "title"), QString("Fixture Title"));
        // Compares the whole picture with the one read at the start, so a cover that was replaced
        // or damaged would fail as well as a deleted one.
        QCOMPARE(AudioFile(path).get_cover_art_data(), cover);
    }

    void rename_record() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        Corvanel& w = f.w();
        UndoRecord record;
        record.type = "rename";
        record.description = "Rename 2 files";
        for (const auto& file : w.audio_files) {
            // The old path and name must go into the record before the lines below overwrite them
            // in the file object; they are what undo renames back to.
            record.renames.push_back({file, file->filepath, file->filename});
            const QString renamed = f.ws.file("x_" + file->filename);
            QVERIFY(QFile::rename(file->filepath, renamed));
            // The object must follow the rename on disk, since otherwise the window would go on
            // using a path that no longer exists.
            file->filepath = renamed;
            file->filename = QFileInfo(renamed).fileName();
        }
        w.update_file_table();
        push_undo_record(w.undo_stack, record);
        fixtures::write(paths[1], "taken"); // b.mp3's old name is taken again

        w.undo();
        // The name a.mp3 is free, so that file gets it back. The other keeps its x_ name, because
        // the old one is occupied.
        QCOMPARE(f.names_in_table(), QStringList({"a.mp3", "x_b.mp3"}));
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"warning|Undo Rename Error|Restored 1 file(s).\n\nErrors:\n"
                             "b.mp3: File already exists"});
        // The file that took the name must keep its content: undo reports the conflict and does
        // not overwrite it.
        QCOMPARE(fixtures::read(paths[1]), QByteArray("taken"));
    }
};

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
