// "Export Tags to CSV..." and "Import Tags from CSV..." through the main window: the
// dialogs and boxes the user sees, the files on disk after an import and after its undo.
#include "window_fixture.h"

#include "tools/csv_codec.h"

#include <QDir>
#include <QFile>

namespace {

// The tests expect a recorded dialog as its title, a "|" and this filter.
const QString FILTER = "CSV Files (*.csv);;All Files (*.*)";

QByteArray read_bytes(const QString& path) {
    return fixtures::read(path);
}

// A new AudioFile is opened on each call, so the result comes from the disk and not from the
// objects the window holds. Callers that dereference the result must pass a file that has a cover.
std::optional<QByteArray> cover_on_disk(const QString& path) {
    return AudioFile(path).get_cover_art_data();
}

// Loads a.mp3 (JPEG cover), b.flac (PNG cover) and c.wav (no cover), all with the fixture tags.
QStringList load_three(WindowFixture& f) {
    // The order matters: a.mp3, b.flac and c.wav become No 1, 2 and 3 in the CSV and paths[0] to
    // paths[2] in the tests.
    return f.load(
        copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"tagged.wav", "c.wav"}}));
}

void export_to(WindowFixture& f, const QString& csv) {
    f.prompts.names.push_back(csv);
    f.w().export_tags_to_csv();
}

// The file name serves the open dialog and the answer serves the question that follows it. An
// import that is refused earlier never gets as far as that question.
void import_from(WindowFixture& f, const QString& csv, bool yes = true) {
    f.prompts.names.push_back(csv);
    f.prompts.answers.push_back(yes ? QMessageBox::Yes : QMessageBox::No);
    f.w().import_tags_from_csv();
}

} // namespace

// Tests that import mostly write a small CSV by hand into the fixture's workspace, run the import
// through the window, and then read the tags back from disk, so a change that reached only memory
// would not pass.
class TestCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void no_files_data() {
        QTest::addColumn<bool>("importing");
        QTest::newRow("export") << false;
        QTest::newRow("import") << true;
    }
    void no_files() {
        QFETCH(bool, importing);
        WindowFixture f;
        importing ? f.w().import_tags_from_csv() : f.w().export_tags_to_csv();
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"information|No Files|Please add audio files first."});
        // The check for loaded files comes before the file dialog, so the user isn't asked for a
        // name in vain.
        QVERIFY(f.prompts.dialog_captions.isEmpty());
    }

    void export_dialog_proposes_a_name() {
        WindowFixture f;
        load_three(f);
        f.w().export_tags_to_csv(); // cancelled: no name given
        QCOMPARE(f.prompts.dialog_captions, QStringList{"Export Tags to CSV|" + FILTER});
        // The proposed name is joined from tag text of the loaded files, here ending in the album,
        // with "_backup.csv" added.
        QCOMPARE(f.prompts.dialog_dirs, QStringList{"Fixture Band_Fixture Album_backup.csv"});
        QVERIFY(f.prompts.boxes().isEmpty());
        // Proposing a name must not create the file.
        QVERIFY(QDir(f.ws.root()).entryList({"*.csv"}).isEmpty());
    }

    void export_writes_the_table() {
        WindowFixture f;
        load_three(f);
        // The CSV follows the table's column order.
        f.w().file_table->horizontalHeader()->moveSection(f.column_of("Title"), 2);
        const QString csv = f.ws.file("out.csv");
        export_to(f, csv);
        QVERIFY(f.prompts.boxes().isEmpty());
        QCOMPARE(f.status(),
                 QString("Exported tags from 3 file(s) to out.csv (cover art: 2 files)"));
        const CsvTable table = parse_csv(read_bytes(csv));
        QVERIFY(table.ok());
        // Title was moved to visual position 2, counting from 0, so it now stands right after
        // Filename and pushes Album Artist to the fourth place.
        QCOMPARE(table.records[0].mid(0, 4),
                 (QStringList{"No", "Filename", "Title", "Album Artist"}));
        // Record 0 is the header, so record 2 is the second file and has "2" in its No column.
        QCOMPARE(table.records[2].mid(0, 3), (QStringList{"2", "b.flac", "Fixture Title"}));
        // An exported cover takes the audio file's base name and the ending of its own image type:
        // the JPEG of a.mp3 becomes a.jpg and the PNG of b.flac becomes b.png.
        QCOMPARE(read_bytes(f.ws.file("a.jpg")), *cover_on_disk(f.ws.file("a.mp3")));
        QCOMPARE(read_bytes(f.ws.file("b.png")), *cover_on_disk(f.ws.file("b.flac")));
        // c.wav has no cover, so no image may appear for it under either ending.
        QVERIFY(!QFile::exists(f.ws.file("c.png")) && !QFile::exists(f.ws.file("c.jpg")));
    }

    // A link that leads nowhere is asked about in the same question as a file.
    void existing_images_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("b_link"); // b.png a link to nothing rather than a file
        QTest::newRow("No keeps them") << false << false;
        QTest::newRow("Yes replaces them") << true << false;
        QTest::newRow("No keeps a link to nothing") << false << true;
        QTest::newRow("Yes replaces a link to nothing") << true << true;
    }
    // The CSV is written whatever the answer; the answer decides only about images that are in the
    // way.
    void existing_images() {
        QFETCH(bool, replace);
        QFETCH(bool, b_link);
        WindowFixture f;
        load_three(f);
        // The old contents differ from any real cover, so a kept image and a replaced one can be
        // told apart.
        fixtures::write(f.ws.file("a.jpg"), "mine");
        // QFile::exists() returns false for a link whose target is missing, so an export that
        // relied on it alone would overlook b.png and never ask about it.
        if (b_link)
            QVERIFY(QFile::link(f.ws.file("gone.png"), f.ws.file("b.png")));
        else
            fixtures::write(f.ws.file("b.png"), "mine too");
        f.prompts.answers.push_back(replace ? QMessageBox::Yes : QMessageBox::No);
        export_to(f, f.ws.file("out.csv"));
        QCOMPARE(f.prompts.boxes().size(), 1); // asked once for both
        const auto question = f.prompts.boxes()[0];
        QCOMPARE(question.kind, QString("question"));
        QCOMPARE(question.title, QString("Export Tags to CSV"));
        // Enter keeps the user's images.
        QCOMPARE(question.default_button, QMessageBox::No);
        QVERIFY(question.text.contains("a.jpg\nb.png"));
        QVERIFY(QFile::exists(f.ws.file("out.csv")));
        // Replacing the link must put a real file in its place. Writing through the link would
        // create gone.png instead.
        QVERIFY(!QFile::exists(f.ws.file("gone.png")));
        if (replace) {
            QCOMPARE(read_bytes(f.ws.file("a.jpg")), *cover_on_disk(f.ws.file("a.mp3")));
            QCOMPARE(read_bytes(f.ws.file("b.png")), *cover_on_disk(f.ws.file("b.flac")));
            QCOMPARE(f.status(),
                     QString("Exported tags from 3 file(s) to out.csv (cover art: 2 files)"));
        } else {
            QCOMPARE(read_bytes(f.ws.file("a.jpg")), QByteArray("mine"));
            // A link to nothing has no contents to read, so the test checks that it still points
            // to the same target.
            if (b_link)
                QCOMPARE(QFileInfo(f.ws.file("b.png")).symLinkTarget(), f.ws.file("gone.png"));
            else
                QCOMPARE(read_bytes(f.ws.file("b.png")), QByteArray("mine too"));
            QCOMPARE(f.status(), QString("Exported tags from 3 file(s) to out.csv; existing "
                                         "images not replaced: a.jpg, b.png"));
        }
    }

    // The message names the file without its folder. What follows is the system's reason, so only
    // the beginning is compared.
    void export_failure_is_reported() {
        WindowFixture f;
        load_three(f);
        export_to(f, f.ws.file("no/such/folder/out.csv"));
        QCOMPARE(f.prompts.boxes().size(), 1);
        QVERIFY2(f.prompts.box_lines()[0].startsWith(
                     "critical|Export Error|Failed to export: out.csv: "),
                 qPrintable(f.prompts.box_lines()[0]));
    }

    // Export, change everything, import: the files are as they were; undo brings the changes
    // back. Each time read back from disk.
    void import_restores_and_undo_takes_it_back() {
        WindowFixture f;
        // b.flac starts without tags or cover, so its export has empty cells, and the import has
        // to clear what is added to it later.
        const QStringList paths = f.load(copies(
            {{"tagged.mp3", "a.mp3"}, {"untagged.flac", "b.flac"}, {"tagged.wav", "c.wav"}}));
        const QString csv = f.ws.file("backup.csv");
        export_to(f, csv);
        // Only a.mp3 has a cover at this point, hence one file.
        QCOMPARE(f.status(),
                 QString("Exported tags from 3 file(s) to backup.csv (cover art: 1 file)"));
        const auto a_cover = cover_on_disk(paths[0]);

        // The three changes test different directions: the title is overwritten, the album is
        // emptied and must come back, and the comment is added and must go from c.wav, which had
        // none. Its comma, quotes and line break must also survive the undo.
        for (const QString& path : paths)
            write_tags(path,
                       {{"title", "Changed"}, {"album", ""}, {"comment", "new, \"quoted\"\nline"}});
        {
            // b.flac gets a cover only after the export, so no image for it lies beside the CSV.
            AudioFile b(paths[1]);
            b.set_cover_art_data(fixtures::read(fixtures::path("cover.png")));
            b.save(3);
        }
        // The edits were made through other AudioFile objects, so the window's own are reloaded;
        // otherwise they would still hold the values from before.
        for (const auto& file : f.w().audio_files)
            file->load();
        f.click_row(0);
        QCOMPARE(f.field("Title")->text(), QString("Changed"));

        import_from(f, csv);
        QCOMPARE(f.prompts.box_lines().last(),
                 QString("question|Import Tags from CSV|Import tags to 3 file(s)?\n\nCover art "
                         "will also be restored for 1 file(s)."));
        QCOMPARE(f.prompts.boxes().last().default_button, QMessageBox::No);
        QCOMPARE(f.status(), QString("Imported tags to 3 file(s) from backup.csv"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        QCOMPARE(on_disk(paths[0], "album"), QString("Fixture Album"));
        // The empty cell removes the title "Changed"; it does not mean "leave as it is".
        QCOMPARE(on_disk(paths[1], "title"), QString());
        QCOMPARE(on_disk(paths[0], "composer"), QString("Fixture Composer"));
        QCOMPARE(on_disk(paths[2], "comment"), QString()); // none at export: removed again
        QCOMPARE(on_disk(paths[2], "title"), QString("Fixture Title"));
        QCOMPARE(cover_on_disk(paths[0]), a_cover);
        // No image stands for b.flac, so the cover it got since the export stays.
        QCOMPARE(cover_on_disk(paths[1]),
                 std::optional<QByteArray>(fixtures::read(fixtures::path("cover.png"))));
        // The table and the open editor field must both follow the import without the row being
        // clicked again.
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Fixture Title"));
        QCOMPARE(f.field("Title")->text(), QString("Fixture Title"));
        QCOMPARE(f.w().undo_stack.back().description, QString("Import CSV (3 files)"));

        f.w().undo();
        QCOMPARE(f.status(), QString("Undo: Import CSV (3 files) (3 file(s) restored)"));
        // Undo returns to the state just before the import, which is the changed one, and not to
        // the tags as first loaded.
        for (const QString& path : paths) {
            QCOMPARE(on_disk(path, "title"), QString("Changed"));
            QCOMPARE(on_disk(path, "comment"), QString("new, \"quoted\"\nline"));
            QCOMPARE(on_disk(path, "album"), QString());
        }
        QCOMPARE(f.cell(2, f.column_of("Title")), QString("Changed"));
        QCOMPARE(f.field("Title")->text(), QString("Changed"));
    }

    void import_answered_no_writes_nothing() {
        WindowFixture f;
        const QStringList paths = load_three(f);
        // The row is valid and matches a.mp3, so nothing but the answer No can keep the title from
        // changing.
        fixtures::write(f.ws.file("x.csv"), "No,Filename,Title\r\n1,a.mp3,New\r\n");
        import_from(f, f.ws.file("x.csv"), false);
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        QVERIFY(f.w().undo_stack.empty());
        QCOMPARE(f.prompts.dialog_captions, QStringList{"Import Tags from CSV|" + FILTER});
    }

    // The rows share the box title "Import Error". The kind is critical when the CSV itself is
    // unusable, and warning when it reads well but no row fits a loaded file.
    void import_refusals_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file") << QByteArray() << "critical"
                                    << "Failed to read CSV: the file holds no record";
        // 0xE9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, and the carriage return
        // after it cannot continue one.
        QTest::newRow("not UTF-8")
            << QByteArray("No,Filename,Title\r\n1,a.mp3,Caf\xE9\r\n") << "critical"
            << "Failed to read CSV: the file is not UTF-8 text (byte 0xE9 "
               "on line 2)";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << "critical"
                                << "Failed to read CSV: the file holds a NUL byte on line 3, so "
                                   "it is not a text file";
        // The open quote swallows the rest of the file, so the message gives the line where the
        // field starts, the place the user has to mend.
        QTest::newRow("unbalanced quote")
            << QByteArray("No,Filename,Title\r\n1,a.mp3,\"open\r\n2,b.flac,x\r\n") << "critical"
            << "Failed to read CSV: a quoted field that starts on line 2 is never closed";
        QTest::newRow("wrong header")
            << QByteArray("Nr,Filename,Title\r\n1,a.mp3,x\r\n") << "critical"
            << "Invalid CSV format.\n\nExpected header starting with: "
               "No, Filename, ...";
        // No and Filename only identify the row, so a CSV needs at least one further column that
        // is known as a tag.
        QTest::newRow("no tag column")
            << QByteArray("No,Filename,Mood\r\n1,a.mp3,x\r\n") << "critical"
            << "No recognized tag columns found in CSV.";
        QTest::newRow("header only") << QByteArray("No,Filename,Title\r\n") << "warning"
                                     << "No matching files found.";
        // Three ways for a row to miss: "+1" is read as 1, which is a.mp3 and not b.flac; "1e3" is
        // not accepted as a whole number; twenty nines exceed even a 64-bit integer, but must be
        // reported as out of range and not as invalid.
        QTest::newRow("nothing matches")
            << QByteArray("No,Filename,Title\r\n+1,b.flac,x\r\n1e3,a.mp3,x\r\n"
                          "99999999999999999999,a.mp3,x\r\n")
            << "warning"
            << "No matching files found.\n\nSkipped:\nNo.1: filename mismatch (\"b.flac\" in "
               "CSV vs \"a.mp3\")\nRow \"1e3\": invalid No\nNo.99999999999999999999: out of "
               "range";
    }
    void import_refusals() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        WindowFixture f;
        const QStringList paths = load_three(f);
        fixtures::write(f.ws.file("x.csv"), csv);
        // Yes is queued by default, so an unchanged file is due to the refusal and not to the
        // answer.
        import_from(f, f.ws.file("x.csv"));
        // Comparing the whole list also proves that no question was asked before the refusal.
        QCOMPARE(f.prompts.box_lines(), QStringList{kind + "|Import Error|" + text});
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        QVERIFY(f.w().undo_stack.empty());
    }

    void skipped_rows_are_counted() {
        WindowFixture f;
        const QStringList paths = load_three(f);
        // " 02 " still means No 2 despite the spaces and the leading zero. Row 3 names another
        // file than c.wav and row 4 goes beyond the three loaded files, which gives one import and
        // two skipped rows.
        fixtures::write(f.ws.file("x.csv"), "No,Filename,Title\r\n 02 ,b.flac,Two\r\n"
                                            "3,wrong.wav,x\r\n4,d.mp3,x\r\n");
        import_from(f, f.ws.file("x.csv"));
        QCOMPARE(f.prompts.boxes()[0].text,
                 QString("Import tags to 1 file(s)?\n\n2 row(s) will be skipped (filename "
                         "mismatch or invalid)."));
        QCOMPARE(f.status(), QString("Imported tags to 1 file(s), 2 skipped"));
        QCOMPARE(on_disk(paths[1], "title"), QString("Two"));
        // Row 3 carried the number of c.wav but the wrong name, and the number alone must not be
        // enough to write to it.
        QCOMPARE(on_disk(paths[2], "title"), QString("Fixture Title"));
    }

    // A cover image that cannot be read costs that file its cover, not its tags.
    void unreadable_cover_image_still_imports_tags() {
        WindowFixture f;
        const QStringList paths = load_three(f);
        // A folder with the image's name exists but cannot be read as a file, which forces the
        // failure without depending on file permissions.
        QDir(f.ws.root()).mkdir("a.jpg");
        fixtures::write(f.ws.file("x.csv"),
                        "No,Filename,Title\r\n1,a.mp3,New A\r\n2,b.flac,New B\r\n");
        import_from(f, f.ws.file("x.csv"));
        const QString box = f.prompts.box_lines().last();
        QVERIFY2(box.startsWith("warning|Import Completed with Errors|Imported tags to 2 "
                                "file(s).\n\nErrors:\na.mp3: cover art not restored from a.jpg: "),
                 qPrintable(box));
        QCOMPARE(on_disk(paths[0], "title"), QString("New A"));
        QCOMPARE(on_disk(paths[1], "title"), QString("New B"));
        // A failed restore must leave the cover that a.mp3 already had.
        QVERIFY(cover_on_disk(paths[0]));
    }

    void failed_write_is_listed_and_others_written() {
        WindowFixture f;
        const QStringList paths = load_three(f);
        fixtures::write(f.ws.file("x.csv"),
                        "No,Filename,Title\r\n1,a.mp3,New A\r\n2,b.flac,New B\r\n");
        // The file is still in the window's list, so its row matches and the failure shows up only
        // at the write.
        QFile::remove(paths[0]); // gone from disk since it was loaded
        import_from(f, f.ws.file("x.csv"));
        const QString box = f.prompts.box_lines().last();
        QVERIFY2(box.startsWith("warning|Import Completed with Errors|Imported tags to 1 "
                                "file(s).\n\nErrors:\na.mp3: "),
                 qPrintable(box));
        // The failure of the first file must not end the loop before the second.
        QCOMPARE(on_disk(paths[1], "title"), QString("New B"));
    }

    // A CSV saved again by a spreadsheet program (no byte-order mark, LF line ends, every text
    // in quotes) imports the same values.
    void spreadsheet_saved_csv() {
        // The file names hold a comma and non-ASCII letters, so rows match only if quoting and
        // encoding are decoded properly in the Filename column too.
        WindowFixture f;
        const QStringList paths = f.load(copies({{"untagged.mp3", "01 Intro.mp3"},
                                                 {"untagged.flac", "02 Ünïcödé, Song.flac"},
                                                 {"untagged.wav", "03 x.wav"}}));
        const QString csv = f.ws.copy("csv/spreadsheet_saved.csv", "saved.csv");
        import_from(f, csv);
        QCOMPARE(f.status(), QString("Imported tags to 3 file(s) from saved.csv"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Intro, \"live\""));
        // Values are kept as text: "01" keeps its zero here, and so does "0012" below, while "1e3"
        // is not turned into a number.
        QCOMPARE(on_disk(paths[0], "tracknumber"), QString("01"));
        QCOMPARE(on_disk(paths[0], "discnumber"), QString("1/2"));
        QCOMPARE(on_disk(paths[0], "comment"), QString("first line\nsecond line"));
        QCOMPARE(on_disk(paths[1], "artist"), QString::fromUtf8("Björk & 東京"));
        QCOMPARE(on_disk(paths[1], "date"), QString("2001-03-04"));
        // Spaces around a tag value are part of it, unlike those around the number in the No
        // column.
        QCOMPARE(on_disk(paths[1], "genre"), QString(" padded "));
        // Text that looks like a formula is stored as it stands.
        QCOMPARE(on_disk(paths[1], "composer"), QString("=SUM(1;2)"));
        QCOMPARE(on_disk(paths[1], "title"), QString());
        QCOMPARE(on_disk(paths[2], "title"), QString("0012"));
        QCOMPARE(on_disk(paths[2], "album"), QString("1e3"));
        // A line break inside a field ends up as a plain line feed in the tag.
        QCOMPARE(on_disk(paths[2], "comment"), QString("crlf\nline"));
    }
};

QTEST_MAIN(TestCsv)
#include "test_csv.moc"
