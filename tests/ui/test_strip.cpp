// The strip commands through the window: which files, the confirmations, what reaches the
// disk, the undo record of a tag strip and the failure lines of both.

#include "../model/file_probe.h"
#include "text/tag_vocabulary.h"
#include "window_fixture.h"

#include <QItemSelectionModel>

namespace {

// Runs the two strip commands of a window on copies of fixture files and checks the message boxes,
// the status line, the undo history and the files afterwards. Each test builds its own window
// fixture, loads files, sets the selection if it matters, queues the box answers and only then
// calls the command, because the boxes are answered while it runs. Results are read back from the
// paths as well as from the table and the window's own file objects, so a strip that changed only
// one side would fail.
void select_rows(QTableWidget* table, std::initializer_list<int> rows) {
    // The Select flag used below adds to the current selection, so rows left from before would
    // stay selected without this.
    table->clearSelection();
    for (int r : rows)
        table->selectionModel()->select(table->model()->index(r, 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Opens the path anew instead of asking the window's object, so the result reflects what was
// written. It is true only if each key of file_tag_keys() reads empty and there is no cover; tags
// outside that list are not looked at.
bool stripped(const QString& path) {
    AudioFile file(path);
    for (const QString& key : file_tag_keys())
        if (!file.get_tag(key).isEmpty())
            return false;
    return !file.has_cover();
}

// Builds the complete question, so the tests compare every word of it. With "all 3 files" the
// first sentence ends in "from all 3 files."
QString strip_question(const QString& scope) {
    return QString("This will remove ALL tags (including cover art) from %1.\n\nContinue?")
        .arg(scope);
}

} // namespace

class TestStrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void one_selected_row_means_all_files() {
        WindowFixture f;
        const QStringList paths = f.load(
            copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"aac.m4a", "c.m4a"}}));
        // A single clicked row does not narrow the command: the question below still speaks of all
        // three files. The next test selects two rows, and there the selection does count.
        f.click_row(1);
        f.prompts.answers = {QMessageBox::Yes};
        f.w().strip_tags();
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"warning|Strip Tags|" + strip_question("all 3 files")});
        // No is the default button, so a stray Enter key does not strip anything.
        QCOMPARE(f.prompts.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.prompts.boxes()[0].default_button, QMessageBox::No);
        QCOMPARE(f.status(), QString("Stripped tags from 3 file(s)"));
        for (const QString& path : paths)
            QVERIFY2(stripped(path), qPrintable(path));
        // What is not one of the ten stays.
        QCOMPARE(AudioFile(paths[1]).get_tag("mood"), QString("calm"));
        // An ID3 tag can hold several TXXX frames, so the loop collects a match from any of them
        // and does not depend on their order. The description and the value are compared as one
        // text, joined by a newline.
        bool txxx = false;
        for (const auto& data : probe::raw_frame_data(probe::id3_tag(paths[0]), "TXXX"))
            txxx = txxx || probe::raw_text(data) == "TXXX_KEEP\nkeep me";
        QVERIFY(txxx);
        // The table and the editor show the files as they are now.
        QCOMPARE(f.cell(0, f.column_of("Title")), QString());
        // The clicked row is 1, so the editor is checked for b.flac while the cell above belongs
        // to a.mp3.
        QCOMPARE(f.field("Title")->text(), QString());
        QCOMPARE(f.w().undo_stack.back().description, QString("Strip tags from 3 files"));
    }

    void several_selected_rows_only() {
        WindowFixture f;
        const QStringList paths = f.load(
            copies({{"tagged.mp3", "a.mp3"}, {"tagged.wav", "b.wav"}, {"tagged.flac", "c.flac"}}));
        // The middle file is the one left out of the selection. Its full bytes are kept so that
        // even a rewrite with equal tags would be noticed.
        const QByteArray untouched = fixtures::read(paths[1]);
        select_rows(f.table(), {0, 2});
        f.prompts.answers = {QMessageBox::Yes};
        f.w().strip_tags();
        // Two selected rows change the wording from "all" to "2 selected files", which tells the
        // user that the rest of the list is left out.
        QCOMPARE(f.prompts.boxes()[0].text, strip_question("2 selected files"));
        QVERIFY(stripped(paths[0]));
        QVERIFY(stripped(paths[2]));
        QCOMPARE(fixtures::read(paths[1]), untouched);
        QCOMPARE(f.status(), QString("Stripped tags from 2 file(s)"));

        // Undo brings back the ten tags and the cover.
        f.w().undo();
        // The message combines the description stored with the record and the number of files
        // written back, here 2 for rows 0 and 2.
        QCOMPARE(f.status(), QString("Undo: Strip tags from 2 files (2 file(s) restored)"));
        // The files are opened again from their paths, so this proves that undo wrote to the disk.
        // The cover is checked too, since it is not part of the text tags.
        for (int i : {0, 2}) {
            AudioFile file(paths[i]);
            QCOMPARE(file.get_tag("title"), QString("Fixture Title"));
            QCOMPARE(file.get_tag("tracknumber"), QString("3/12"));
            QVERIFY(file.has_cover());
        }
        QCOMPARE(f.cell(2, f.column_of("Title")), QString("Fixture Title"));
    }

    void no_changes_without_yes() {
        WindowFixture f;
        // With nothing loaded the command stops at an information box before it asks anything. No
        // answer is queued in this test at all.
        f.w().strip_tags();
        QCOMPARE(f.prompts.boxes()[0].title, QString("No Files"));
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        const QByteArray before = fixtures::read(paths[0]);
        f.w().strip_tags(); // answered No
        QCOMPARE(fixtures::read(paths[0]), before);
        // A refused strip must leave no record, or the next undo would claim to restore something
        // that never changed.
        QVERIFY(f.w().undo_stack.empty());
    }

    void failures_are_listed_and_the_rest_is_stripped() {
        WindowFixture f;
        const QStringList paths = f.load(copies(
            {{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b_locked.flac"}, {"tagged.wav", "c.wav"}}));
        // Taking away write permission after loading makes only the write fail. The test relies on
        // the system enforcing it; a process running as root could write anyway.
        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::ReadGroup);
        const QByteArray locked = fixtures::read(paths[1]);
        f.prompts.answers = {QMessageBox::Yes};
        f.w().strip_tags();
        // Box 0 is the confirmation, so mid(1) leaves the boxes that came after it. There must be
        // exactly one, with a count of 2 out of 3 files and a line that gives the file name, the
        // reason and the full path.
        QCOMPARE(f.prompts.box_lines().mid(1),
                 QStringList{QString("warning|Completed with Errors|Stripped tags from 2 "
                                     "file(s).\n\nErrors:\nb_locked.flac: Permission denied: '%1'")
                                 .arg(paths[1])});
        // The locked file sits between these two, so the strip of c.wav shows that the loop goes
        // on after an error.
        QVERIFY(stripped(paths[0]));
        QVERIFY(stripped(paths[2]));
        QCOMPARE(fixtures::read(paths[1]), locked);
        // Nothing of the failed strip waits in memory for a later save.
        QCOMPARE(f.w().audio_files[1]->get_tag("title"), QString("Fixture Title"));
        QVERIFY(!f.w().audio_files[1]->has_unsaved_changes());
        QCOMPARE(f.cell(1, f.column_of("Title")), QString("Fixture Title"));
    }

    // Four files cover the cases: two WAVs with an INFO chunk, an MP3, and a WAV without the
    // chunk. Only the first kind is counted, so the question says 2 although 4 files are loaded.
    void riff_info_strip() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"info.wav", "a.wav"},
                                                 {"tagged.mp3", "b.mp3"},
                                                 {"untagged.wav", "c.wav"},
                                                 {"tagged.wav", "d.wav"}}));
        const QByteArray plain = fixtures::read(paths[2]);
        // The selected row is the WAV without the chunk. The count stays 2, so this command works
        // on the whole list and not on the selection.
        f.click_row(2);
        f.prompts.answers = {QMessageBox::Yes};
        f.w().strip_riff_info();
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"warning|Strip RIFF INFO|Remove RIFF INFO chunks from 2 WAV "
                             "file(s)?\n\nID3v2 tags will be preserved."});
        QCOMPARE(f.prompts.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.prompts.boxes()[0].default_button, QMessageBox::No);
        QCOMPARE(f.status(), QString("Stripped RIFF INFO from 2 WAV file(s)"));
        for (int i : {0, 3})
            QVERIFY(!probe::chunk_ids(fixtures::read(paths[i])).contains("LIST/INFO"));
        // tagged.wav carries an ID3v2 tag beside the INFO chunk; its title must survive, as the
        // question promises.
        QCOMPARE(on_disk(paths[3], "title"), QString("Fixture Title"));
        QCOMPARE(fixtures::read(paths[2]), plain);
        QVERIFY(f.w().undo_stack.empty()); // cannot be undone

        // Nothing left to strip.
        f.w().strip_riff_info();
        // The second call finds no chunk and goes straight to the information box. Had it asked
        // first, there would be two lines here.
        QCOMPARE(f.prompts.box_lines().mid(1),
                 QStringList{"information|No RIFF INFO|No WAV files with RIFF INFO chunks found."});
    }

    // A WAV that could not be rewritten is an error line, not a quiet gap in the count.
    void riff_info_failure_is_an_error_line() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"info.wav", "locked.wav"}, {"tagged.wav", "open.wav"}}));
        // The file is locked after loading, so its chunk is already known to be there and only the
        // rewrite fails.
        QFile::setPermissions(paths[0], QFile::ReadOwner | QFile::ReadGroup);
        const QByteArray locked = fixtures::read(paths[0]);
        f.prompts.answers = {QMessageBox::Yes};
        f.w().strip_riff_info();
        QCOMPARE(f.prompts.box_lines().mid(1),
                 QStringList{QString("warning|Completed with Errors|Stripped RIFF INFO from 1 "
                                     "file(s).\n\nErrors:\nlocked.wav: Permission denied: '%1'")
                                 .arg(paths[0])});
        QCOMPARE(fixtures::read(paths[0]), locked);
        // The locked file comes first in the list, so this also shows that one failure does not
        // end the run.
        QVERIFY(!probe::chunk_ids(fixtures::read(paths[1])).contains("LIST/INFO"));
    }

    void riff_info_answered_no() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"info.wav", "a.wav"}}));
        const QByteArray before = fixtures::read(paths[0]);
        f.w().strip_riff_info();
        // No answer is queued, which counts as No. One box in total means that the question was
        // asked and no result box followed it.
        QCOMPARE(f.prompts.boxes().size(), 1);
        QCOMPARE(fixtures::read(paths[0]), before);
    }
};

// The tests need widgets, so the generated main creates a QApplication first. The .moc include
// below is needed because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStrip)
#include "test_strip.moc"
