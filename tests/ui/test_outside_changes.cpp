// Files another program writes while they are loaded (a player that rates, a second tagger):
// every command writes only what it changed over the file as it is now, and undo takes back
// only what its write changed. The other program here is mutagen, which also reads the result.
#include "window_fixture.h"

#include "edit/name_plans.h"
#include "edit/tool_plans.h"
#include "external_readers.h"

#include <QJsonArray>

namespace {

// mutagen's values of one tag, joined with "|".
QString mutagen_tag(const QString& path, const QString& key) {
    // A key missing from the tags gives an empty array and so an empty string, which makes the
    // comparison fail with readable values. Values are joined in their order, so "First|Second"
    // checks both count and order.
    const QJsonObject read = external::mutagen_read(path);
    QStringList values;
    for (const QJsonValue& v : read.value("tags").toObject().value(key).toArray())
        values << v.toString();
    return values.join('|');
}

// Like mutagen_tag, but for ID3 frames by their own names. The undo test needs it to see TYER,
// TDAT and TIME apart, the three frames over which ID3v2.3 splits one date.
QString raw_id3(const QString& path, const QString& frame) {
    QStringList values;
    for (const QJsonValue& v : external::mutagen_raw_id3(path).value(frame).toArray())
        values << v.toString();
    return values.join('|');
}

// A click toggles a box, so the rows must be unchecked when this is called; a row already checked
// would drop out of the selection.
void select_all_rows(WindowFixture& f) {
    for (int r = 0; r < f.table()->rowCount(); ++r)
        f.click_checkbox(r);
}

} // namespace

// The order of steps decides what each test means: a mutagen write after the load leaves the
// window's copy of the tags stale, while one before the load only prepares the file. Every test
// builds its own WindowFixture, so no loaded files or undo steps carry over.
class TestOutsideChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row for each tag layout: an ID3 frame in MP3 and WAV, a Vorbis comment in FLAC, an MP4
    // atom in M4A. The same title therefore needs a different key when mutagen writes or reads it.
    void stale_single_save_keeps_the_other_programs_title_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title_key"); // the title as mutagen names it
        QTest::newRow("MP3") << "tagged.mp3"
                             << "a.mp3"
                             << "TIT2";
        QTest::newRow("FLAC") << "tagged.flac"
                              << "a.flac"
                              << "title";
        QTest::newRow("M4A") << "aac.m4a"
                             << "a.m4a"
                             << "\u00a9nam";
        QTest::newRow("WAV") << "tagged.wav"
                             << "a.wav"
                             << "TIT2";
    }
    // The outside title and the user's comment touch different tags of one file, so both must
    // survive the save, and undo must remove only the second.
    void stale_single_save_keeps_the_other_programs_title() {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        QFETCH(QString, title_key);
        WindowFixture f;
        const QString path = f.load(copies({{fixture, name}}))[0];
        // Read before any write, so the check after undo needs no assumption about the fixture's
        // comment.
        const QString old_comment = on_disk(path, "comment");
        // The row is opened before mutagen writes, so the editor still holds the old title. A save
        // that wrote every field would put that title back.
        f.click_row(0);
        QVERIFY(external::mutagen_write(path, title_key, {"Their Title"}));
        f.field("Comment")->setText("My comment");
        f.w().smart_save();

        QCOMPARE(mutagen_tag(path, title_key), QString("Their Title"));
        QCOMPARE(on_disk(path, "comment"), QString("My comment"));
        // Neither side touched the album, so it shows that the save did not drop the remaining
        // tags.
        QCOMPARE(on_disk(path, "album"), QString("Fixture Album"));
        // The row and the editor show the file as it is now.
        QCOMPARE(f.field("Title")->text(), QString("Their Title"));
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Their Title"));
        QCOMPARE(f.field("Comment")->text(), QString("My comment"));
        QCOMPARE(f.status(),
                 name + " changed on disk since it was loaded; only your edits were written");
        // Refilling the Title field with the other program's value must not count as an edit by
        // the user.
        QVERIFY(!f.w()._unsaved_changes);

        // Undo takes back the comment alone.
        f.w().undo();
        // An undo that restored the tags as they were loaded would bring the old title back here.
        QCOMPARE(mutagen_tag(path, title_key), QString("Their Title"));
        QCOMPARE(on_disk(path, "comment"), old_comment);
    }

    // The counterpart of the stale save: with no write between load and save, the status must be
    // the plain message and not the notice about a change on disk.
    void a_save_without_outside_change_says_saved() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}}))[0];
        f.click_row(0);
        f.field("Title")->setText("Mine");
        f.w().smart_save();
        QCOMPARE(f.status(), QString("Saved: a.mp3 (ID3: v2.3)"));
        QCOMPARE(on_disk(path, "title"), QString("Mine"));
    }

    // The files hold details that a plain text value per tag could lose: number pairs in M4A, a
    // date in three ID3v2.3 frames, two artists in FLAC. Only the album is edited, so undo must
    // leave these details exactly as they were.
    void undo_of_a_batch_album_keeps_what_it_never_changed() {
        WindowFixture f;
        const QString m4a = f.ws.copy("aac.m4a", "a.m4a");    // trkn 3/12, disk 1/2
        const QString mp3 = f.ws.copy("tagged.mp3", "b.mp3"); // ID3v2.3, TRCK 3/12
        const QString flac = f.ws.copy("tagged.flac", "c.flac");
        // An ID3v2.3 date in three frames, and an artist with two values.
        QVERIFY(external::mutagen_write(mp3, "TDRC", {"2021-05-12T10:30"}));
        // Confirms the starting state: 2021-05-12T10:30 is stored as TYER 2021, TDAT 1205 (day,
        // then month) and TIME 1030.
        QCOMPARE(raw_id3(mp3, "TDAT"), QString("1205"));
        QVERIFY(external::mutagen_write(flac, "artist", {"First", "Second"}));
        // Loaded after the mutagen writes, so these files are not stale and the batch save meets
        // no outside change.
        f.w().load_files({m4a, mp3, flac});
        select_all_rows(f);
        f.field("Album")->setText("New Album");
        // Queued first, because the command asks for confirmation before it returns.
        f.prompts.answers.push_back(QMessageBox::Yes);
        f.w().apply_to_selected_files();
        // Shows that the batch did write; without it, the checks after undo could pass on files
        // that were never touched.
        QCOMPARE(mutagen_tag(m4a, "\u00a9alb"), QString("New Album"));

        f.w().undo();
        QCOMPARE(f.status(), QString("Undo: Batch save (3 files) (3 file(s) restored)"));
        QCOMPARE(mutagen_tag(m4a, "\u00a9alb"), QString("Fixture Album"));
        QCOMPARE(mutagen_tag(m4a, "trkn"), QString("(3, 12)"));
        QCOMPARE(mutagen_tag(m4a, "disk"), QString("(1, 2)"));
        QCOMPARE(mutagen_tag(mp3, "TALB"), QString("Fixture Album"));
        QCOMPARE(mutagen_tag(mp3, "TRCK"), QString("3/12"));
        QCOMPARE(raw_id3(mp3, "TYER"), QString("2021"));
        QCOMPARE(raw_id3(mp3, "TDAT"), QString("1205"));
        QCOMPARE(raw_id3(mp3, "TIME"), QString("1030"));
        QCOMPARE(mutagen_tag(flac, "album"), QString("Fixture Album"));
        QCOMPARE(mutagen_tag(flac, "artist"), QString("First|Second"));
    }

    // Writing the bare number 5 turns the pair (3, 12) into (5, 0), so the total is lost on disk.
    // Undo must restore the whole pair, not just the number the table shows.
    void undo_of_numbering_gives_an_m4a_its_total_back() {
        WindowFixture f;
        const QString m4a = f.load(copies({{"aac.m4a", "a.m4a"}}))[0];
        f.w().apply_numbering_data({{f.w().audio_files[0].get(), "5"}});
        QCOMPARE(mutagen_tag(m4a, "trkn"), QString("(5, 0)"));
        f.w().undo();
        QCOMPARE(mutagen_tag(m4a, "trkn"), QString("(3, 12)"));
        QCOMPARE(f.cell(0, f.column_of("Track Number")), QString("3"));
    }

    // Undo decides tag by tag. One save writes album and title, then mutagen replaces the album:
    // the title goes back to its old value, while the album no longer holds what the save wrote
    // and is left alone.
    void undo_leaves_a_value_changed_since_and_says_so() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}}))[0];
        f.click_row(0);
        f.field("Album")->setText("Mine");
        f.field("Title")->setText("My Title");
        f.w().smart_save();
        QVERIFY(external::mutagen_write(path, "TALB", {"Theirs"}));
        f.w().undo();
        QCOMPARE(on_disk(path, "album"), QString("Theirs"));
        QCOMPARE(on_disk(path, "title"), QString("Fixture Title"));
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"information|Undo|Changed again since that write, so left as they "
                             "are:\na.mp3: Album changed since; left as it is"});
    }

    void a_tool_preview_computed_before_an_outside_change_skips_that_file() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        // Stands for a preview: the new titles are fixed here, before the outside write, and
        // applied after it.
        std::vector<TagValueChange> changes;
        for (const auto& file : f.w().audio_files)
            changes.push_back({file.get(), "title", "Fixture Name"});
        // This changes the very tag the tool is about to write, so applying the preview would
        // overwrite a title it was not computed from.
        QVERIFY(external::mutagen_write(paths[1], "title", {"Their Title"}));
        f.w().apply_replace_data(changes);
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Name"));
        QCOMPARE(mutagen_tag(paths[1], "title"), QString("Their Title"));
        const QStringList boxes = f.prompts.box_lines();
        // One box in all: the first file is written without a message of its own.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(
            boxes[0].contains("b.flac: changed on disk since it was loaded; reload it to apply"),
            qPrintable(boxes[0]));
        // The row shows what the other program wrote.
        QCOMPARE(f.cell(1, f.column_of("Title")), QString("Their Title"));
    }

    // The file is as stale as in the preview test, but the outside change is in the genre and the
    // tool writes the title. With no clash in the same tag, the write goes ahead and no box is
    // shown.
    void a_tool_writes_over_an_outside_change_in_another_tag() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.flac", "a.flac"}}))[0];
        QVERIFY(external::mutagen_write(path, "genre", {"Their Genre"}));
        f.w().apply_replace_data({{f.w().audio_files[0].get(), "title", "New Title"}});
        QCOMPARE(mutagen_tag(path, "title"), QString("New Title"));
        QCOMPARE(mutagen_tag(path, "genre"), QString("Their Genre"));
        QVERIFY(f.prompts.box_lines().isEmpty());
    }
};

// Supplies main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestOutsideChanges)
#include "test_outside_changes.moc"
