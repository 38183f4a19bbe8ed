// The CSV backup on real files: what an export writes beside the CSV, and the changes an
// import hands to the apply loop.
#include "edit/csv_exchange.h"
#include "fixtures.h"
#include "model/file_replace.h"

#include "text/tag_vocabulary.h"
#include "tools/csv_codec.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>

namespace {

// `held` owns the files and `files` lends them out as the plain pointers the export and import
// calls take, index for index. The AudioFile objects live on the heap, so the pointers stay good
// when a Loaded is returned or moved, but not once it is gone.
struct Loaded {
    std::vector<std::unique_ptr<AudioFile>> held;
    std::vector<AudioFile*> files;
};

// Copies fixtures into the workspace ("fixture>as", `as` may hold a sub-folder) and opens them.
Loaded open_copies(fixtures::Workspace& ws, const QStringList& wanted) {
    Loaded out;
    for (const QString& copy : wanted) {
        // Everything after the first '>' is the new name: "tagged.flac>two/01.flac" copies the
        // fixture tagged.flac to two/01.flac in the workspace.
        const QString as = copy.section('>', 1);
        // QFile::copy makes no folders, so the sub-folder has to be there before the copy.
        QDir(ws.root()).mkpath(QFileInfo(ws.file(as)).path());
        QFile::copy(fixtures::path(copy.section('>', 0, 0)), ws.file(as));
        // A copy takes over the permissions of its source, so a read-only fixture would give a
        // file the tests could not save to.
        QFile::setPermissions(ws.file(as), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.held.push_back(std::make_unique<AudioFile>(ws.file(as)));
        out.files.push_back(out.held.back().get());
    }
    return out;
}

// Names only, without their folder, sorted by name; files in sub-folders are not listed.
QStringList entries(const QString& dir, const QString& pattern) {
    return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
}

// Reads the CSV and plans its rows against the names of `files`. The plan is later turned into
// changes by csv_import_changes, which has to get the same files in the same order. The CSV's path
// goes in as well as its rows, and the tests put the images next to it.
CsvImportPlan plan_for(const QString& csv, const std::vector<AudioFile*>& files) {
    QStringList names;
    for (const AudioFile* f : files)
        names << f->filename;
    return plan_csv_import(read_csv_file(csv), names, csv_vocabulary(), csv);
}

// Gives a FLAC file a second picture after its first, as other programs write them.
void add_second_picture(const QString& path, const QByteArray& bytes) {
    TagLib::FLAC::File f(QFile::encodeName(path).constData());
    // addPicture takes ownership, so the picture is not deleted here.
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::BackCover);
    picture->setMimeType("image/jpeg");
    picture->setData(TagLib::ByteVector(bytes.constData(), unsigned(bytes.size())));
    f.addPicture(picture);
    // A failed QVERIFY leaves only this helper, not the test that called it; the caller therefore
    // counts the pictures afterwards.
    QVERIFY(f.save());
}

// Counts what is on disk through TagLib, whatever an open AudioFile holds in memory. The `false`
// skips reading the audio properties, which are not needed for the count.
int picture_count(const QString& path) {
    TagLib::FLAC::File f(QFile::encodeName(path).constData(), false);
    return int(f.pictureList().size());
}

} // namespace

// An export has two steps: prepare_csv_export works out the bytes and which images already exist,
// then write_csv_export writes them, with a flag for replacing those images. An import goes from
// plan_for through csv_import_changes to a list of changes, which apply_plan writes to the files.
class TestCsvExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void export_writes_csv_and_images_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("images"); // written, in order
        QTest::newRow("different covers: one image per file with a cover")
            << QStringList{"tagged.mp3>a.mp3", "tagged.flac>b.flac", "untagged.wav>c.wav"}
            << QStringList{"a.jpg", "b.png"};
        // Two copies of one fixture have the same cover bytes, so one image named after the CSV
        // serves both: out.csv gives out_cover.jpg.
        QTest::newRow("the same cover everywhere: one shared image")
            << QStringList{"tagged.mp3>a.mp3", "tagged.mp3>b.mp3"} << QStringList{"out_cover.jpg"};
        // A single cover among files without one is not shared, as a shared image would hand it to
        // the other two on import.
        QTest::newRow("one file of three with a cover: its own image only")
            << QStringList{"untagged.mp3>a.mp3", "tagged.flac>b.flac", "untagged.wav>c.wav"}
            << QStringList{"b.png"};
        QTest::newRow("no covers") << QStringList{"untagged.mp3>a.mp3"} << QStringList{};
    }
    void export_writes_csv_and_images() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, images);
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(ws, files);
        const QString csv = ws.file("out.csv");
        const CsvExportJob job = prepare_csv_export(loaded.files, default_tag_order(), csv);
        QVERIFY(job.error.isEmpty());
        // Nothing stands at the image names yet, so the `false` passed to the write below holds
        // nothing back.
        QVERIFY(job.existing.isEmpty());
        const CsvExportDone done = write_csv_export(job, false);
        QVERIFY2(done.error.isEmpty(), qPrintable(done.error));
        QCOMPARE(done.written, images);
        QCOMPARE(done.outcome.images_written, images.size());
        // The folder is listed as well as the reported names, so an image written but not reported
        // would show up. The list has all .jpg names before all .png names, hence the sort on both
        // sides.
        QStringList on_disk = entries(ws.root(), "*.jpg") + entries(ws.root(), "*.png");
        on_disk.sort();
        QStringList expected = images;
        expected.sort();
        QCOMPARE(on_disk, expected);
        // Every image holds the cover bytes unchanged.
        for (const QString& image : images) {
            // A per-file image is matched to its file by base name: b.png to b.flac. The shared
            // out_cover.jpg matches no file and stays with the first one, which will do because
            // all the covers are then the same.
            const AudioFile* source = loaded.files.front();
            for (const AudioFile* f : loaded.files)
                if (csv_base_name(f->filename) == csv_base_name(image))
                    source = f;
            QCOMPARE(fixtures::read(ws.file(image)), *source->get_cover_art_data());
        }

        const QByteArray bytes = fixtures::read(csv);
        QVERIFY(bytes.startsWith(CSV_BOM));
        QVERIFY(bytes.endsWith("\r\n"));
        const CsvTable table = parse_csv(bytes);
        // One header record and one record per file: three files give four records.
        QCOMPARE(int(table.records.size()), int(loaded.files.size()) + 1);
        QCOMPARE(table.records[0],
                 (QStringList{"No", "Filename", "Album Artist", "Artist", "Album", "Disc Number",
                              "Track Number", "Title", "Date", "Genre", "Composer", "Comment"}));
        // Record 0 is the header, so file i is in record i + 1, and the "No" column counts from 1:
        // files[0] is in records[1] with "1". Columns 7 and 4 are Title and Album in the header
        // checked above.
        for (size_t i = 0; i < loaded.files.size(); ++i) {
            const QStringList& row = table.records[i + 1];
            QCOMPARE(row[0], QString::number(i + 1));
            QCOMPARE(row[1], loaded.files[i]->filename);
            QCOMPARE(row[7], loaded.files[i]->get_tag("title"));
            QCOMPARE(row[4], loaded.files[i]->get_tag("album"));
        }
    }

    // A link that leads nowhere stands at a name as much as a file does: it is asked about,
    // and replacing it puts the image in its place, never a new file where it points.
    void existing_images_are_replaced_only_when_agreed_data() {
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("replace");
        QTest::newRow("file kept") << false << false;
        QTest::newRow("file replaced") << false << true;
        QTest::newRow("link to nothing kept") << true << false;
        QTest::newRow("link to nothing replaced") << true << true;
    }
    void existing_images_are_replaced_only_when_agreed() {
        QFETCH(bool, link);
        QFETCH(bool, replace);
        fixtures::Workspace ws;
        const Loaded loaded =
            open_copies(ws, {"tagged.mp3>a.mp3", "tagged.flac>b.flac", "untagged.wav>c.wav"});
        // The link's target is missing but its folder is made, so an export writing through the
        // link would succeed and create gone.jpg. Without the folder, the check that gone.jpg does
        // not exist would pass for the wrong reason.
        const QString pointed = ws.file("elsewhere/gone.jpg");
        QVERIFY(QDir(ws.root()).mkdir("elsewhere"));
        if (link)
            QVERIFY(QFile::link(pointed, ws.file("a.jpg")));
        else
            fixtures::write(ws.file("a.jpg"), "the user's own picture");
        const CsvExportJob job =
            prepare_csv_export(loaded.files, default_tag_order(), ws.file("out.csv"));
        // b.png is written too but is not asked about, since nothing stands at that name.
        QCOMPARE(job.existing, QStringList{"a.jpg"});
        // `replace` decides only about a.jpg; the CSV and b.png are written either way.
        const CsvExportDone done = write_csv_export(job, replace);
        QVERIFY2(done.error.isEmpty(), qPrintable(done.error));
        QVERIFY(QFile::exists(ws.file("out.csv")));
        QVERIFY(QFile::exists(ws.file("b.png")));
        QVERIFY(!QFile::exists(pointed));
        const QFileInfo a(ws.file("a.jpg"));
        if (replace) {
            // QFile::exists and a plain read follow links, so whether the link itself was replaced
            // has to be asked separately.
            QVERIFY(!a.isSymLink());
            QCOMPARE(fixtures::read(ws.file("a.jpg")), *loaded.files[0]->get_cover_art_data());
            QCOMPARE(csv_export_status(done.outcome),
                     QString("Exported tags from 3 file(s) to out.csv (cover art: 2 files)"));
        } else {
            if (link)
                QCOMPARE(a.symLinkTarget(), pointed);
            else
                QCOMPARE(fixtures::read(ws.file("a.jpg")), QByteArray("the user's own picture"));
            // Of the two covers only b.png was written, so the count falls to 1 and the image kept
            // is named.
            QCOMPARE(csv_export_status(done.outcome),
                     QString("Exported tags from 3 file(s) to out.csv (cover art: 1 file); "
                             "existing images not replaced: a.jpg"));
        }
    }

    // one/01.mp3 and two/01.flac share the base name 01. Their covers would be 01.jpg and 01.png,
    // which do not collide as file names, but an image is matched to its file by base name alone,
    // so neither is written. 02.flac has its base name to itself and still gets its image.
    void files_sharing_a_base_name_overwrite_nothing() {
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(
            ws, {"tagged.mp3>one/01.mp3", "tagged.flac>two/01.flac", "tagged.flac>two/02.flac"});
        const CsvExportJob job =
            prepare_csv_export(loaded.files, default_tag_order(), ws.file("out.csv"));
        const CsvExportDone done = write_csv_export(job, false);
        QVERIFY(done.error.isEmpty());
        QCOMPARE(done.written, QStringList{"02.png"});
        QVERIFY(!QFile::exists(ws.file("01.jpg")));
        QVERIFY(!QFile::exists(ws.file("01.png")));
        QCOMPARE(csv_export_status(done.outcome),
                 QString("Exported tags from 3 file(s) to out.csv (cover art: 1 file); cover "
                         "images left out, as their names would mix up files: 01.jpg"));
    }

    void unknown_column_is_an_error_before_writing() {
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(ws, {"tagged.mp3>a.mp3"});
        // The column order is checked while the job is prepared, so the error is there before any
        // write is asked for.
        const CsvExportJob job =
            prepare_csv_export(loaded.files, {"Filename", "Title", "Mood"}, ws.file("out.csv"));
        QCOMPARE(job.error, QString("\"Mood\" in the column order is not a tag"));
    }

    void unwritable_folder_is_an_error() {
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(ws, {"tagged.mp3>a.mp3"});
        // The export does not create missing folders. The error begins with the CSV's file name,
        // not its full path.
        const CsvExportJob job = prepare_csv_export(loaded.files, default_tag_order(),
                                                    ws.file("missing/folder/out.csv"));
        const CsvExportDone done = write_csv_export(job, false);
        QVERIFY(done.error.startsWith("out.csv: "));
    }

    // A full disk, or a share that reports its refusal only at the sync or the close: the
    // backup that was there stays whole, the message names the cause, no new file is left.
    void failed_export_keeps_the_old_backup_data() {
        // The step travels as an int because a test column needs a type known to Qt's meta-type
        // system; the test casts it back to ReplaceStep.
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("cause");
        QTest::newRow("write, disk full")
            << int(ReplaceStep::Write) << ENOSPC << "No space left on device";
        QTest::newRow("sync, disk full")
            << int(ReplaceStep::Sync) << ENOSPC << "No space left on device";
        QTest::newRow("close, input/output error")
            << int(ReplaceStep::Close) << EIO << "Input/output error";
    }
    void failed_export_keeps_the_old_backup() {
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(QString, cause);
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(ws, {"tagged.mp3>a.mp3"});
        const QString csv = ws.file("backup.csv");
        const QByteArray old = "No,Filename,Title\r\n1,a.mp3,An older title\r\n";
        fixtures::write(csv, old);
        const CsvExportJob job = prepare_csv_export(loaded.files, default_tag_order(), csv);
        // The injected failure stays set outside the job until it is reset, so it is cleared
        // straight after the write. A failed check returns from the test at once, and with the
        // reset below the checks it would carry over into later tests.
        fail_file_replacement_for_tests(ReplaceStep(step), error);
        const CsvExportDone done = write_csv_export(job, true);
        fail_file_replacement_for_tests(ReplaceStep::None, 0);
        QCOMPARE(done.error, "backup.csv: " + cause);
        QCOMPARE(fixtures::read(csv), old);
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        // a.mp3 has a cover, so the list also shows that no image was left beside the old backup.
        QCOMPARE(QDir(ws.root()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"a.mp3", "backup.csv"}));
        // And once the disk takes it, the backup is replaced whole, keeping its permissions.
        QVERIFY(QFile::setPermissions(csv, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup));
        // The same job is written again: a failed write does not use it up.
        QVERIFY(write_csv_export(job, true).error.isEmpty());
        QCOMPARE(fixtures::read(csv), job.csv_bytes);
        // QFile::permissions also reports what the current user may do, as separate bits. The mask
        // keeps only owner, group and others, so the comparison does not depend on who runs the
        // test.
        const QFileDevice::Permissions mode =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Mode 0640 differs from both a private 0600 and a common default of 0644, so a
        // replacement that took either instead of the old file's mode would fail here.
        QCOMPARE(QFile::permissions(csv) & mode,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }

    // Only a cover that differs becomes a cover change; the rest leave every picture alone.
    void import_changes_covers_only_where_they_differ() {
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(ws, {"tagged.mp3>a.mp3", "tagged.flac>b.flac",
                                               "untagged.wav>c.wav", "tagged.mp3>d.mp3"});
        QFile::copy(fixtures::path("cover.jpg"), ws.file("a.jpg")); // a.mp3's own cover
        QFile::copy(fixtures::path("cover.jpg"), ws.file("b.jpg")); // b.flac has the PNG
        QFile::copy(fixtures::path("cover.png"), ws.file("c.png")); // c.wav has none
        // A folder at the image's name is found but cannot be read as a file, whatever rights the
        // test runs with.
        QDir(ws.root()).mkdir("d.jpg");                             // not a readable image
        fixtures::write(ws.file("csv.csv"), "No,Filename,Title\r\n1,a.mp3,A\r\n2,b.flac,B\r\n"
                                            "3,c.wav,C\r\n4,d.mp3,D\r\n");
        // The "no change" case for a.mp3 rests on this: cover.jpg has to match the embedded cover
        // byte for byte.
        QCOMPARE(*loaded.files[0]->get_cover_art_data(),
                 fixtures::read(fixtures::path("cover.jpg")));
        const CsvImportPlan plan = plan_for(ws.file("csv.csv"), loaded.files);
        // The plan counts the images found, before any is read or compared: a's identical cover
        // and d's unreadable one are among the four.
        QCOMPARE(plan.cover_count(), 4);
        const CsvImportWork work = csv_import_changes(plan, loaded.files);
        QCOMPARE(int(work.changes.size()), 4);
        // An unset cover means the file's pictures are left alone; it does not mean they are
        // removed.
        QVERIFY(!work.changes[0].cover);
        QVERIFY(work.changes[1].cover);
        QCOMPARE(*work.changes[1].cover->data, fixtures::read(fixtures::path("cover.jpg")));
        QVERIFY(work.changes[2].cover);
        QCOMPARE(*work.changes[2].cover->data, fixtures::read(fixtures::path("cover.png")));
        QVERIFY(!work.changes[3].cover);
        // A cover that cannot be read costs d.mp3 only its cover: the title from its row is still
        // applied, and the problem is reported in cover_errors.
        QCOMPARE(work.changes[3].tags, (std::vector<std::pair<QString, QString>>{{"title", "D"}}));
        QCOMPARE(work.cover_errors.size(), 1);
        QVERIFY2(work.cover_errors[0].startsWith("d.mp3: cover art not restored from d.jpg: "),
                 qPrintable(work.cover_errors[0]));
    }

    // Restoring a backup whose image is the file's own cover keeps every picture it has; an
    // image that differs makes that image its only picture.
    void restore_keeps_pictures_of_an_unchanged_cover() {
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(ws, {"tagged.flac>a.flac", "tagged.flac>b.flac"});
        for (AudioFile* f : loaded.files) {
            add_second_picture(f->filepath, fixtures::read(fixtures::path("cover.jpg")));
            // The second picture was added on disk, outside the open AudioFile, so the file is
            // loaded again before it is exported and saved.
            f->load();
            QCOMPARE(picture_count(f->filepath), 2);
        }
        const QString csv = ws.file("x.csv");
        QVERIFY(write_csv_export(prepare_csv_export(loaded.files, default_tag_order(), csv), false)
                    .error.isEmpty());
        // Both files still have the same first picture, so the export wrote one shared image,
        // named after x.csv.
        QVERIFY(QFile::exists(ws.file("x_cover.png")));
        // b.flac's own image now differs from its cover: a per-file image is only looked for
        // without a shared one, so the shared one goes and b gets its own.
        QVERIFY(QFile::rename(ws.file("x_cover.png"), ws.file("a.png")));
        QFile::copy(fixtures::path("cover.jpg"), ws.file("b.jpg"));
        // The titles are changed so that the restore has something to write to both files.
        for (AudioFile* f : loaded.files) {
            f->set_tag("title", "Changed");
            f->save(3);
        }
        const CsvImportWork work = csv_import_changes(plan_for(csv, loaded.files), loaded.files);
        QVERIFY(work.cover_errors.isEmpty());
        const ApplyResult result = apply_plan(work.changes, ApplyOptions());
        QVERIFY(result.ok());
        // The title is back to the exported one, so a.flac really was rewritten, and its two
        // pictures came through a write, not through being skipped.
        QCOMPARE(AudioFile(loaded.files[0]->filepath).get_tag("title"), QString("Fixture Title"));
        QCOMPARE(picture_count(loaded.files[0]->filepath), 2);
        // b.jpg differs from b.flac's PNG cover, so it replaces both pictures: two become one.
        QCOMPARE(picture_count(loaded.files[1]->filepath), 1);
        QCOMPARE(*AudioFile(loaded.files[1]->filepath).get_cover_art_data(),
                 fixtures::read(fixtures::path("cover.jpg")));
    }

    void empty_image_is_a_cover_problem() {
        fixtures::Workspace ws;
        const Loaded loaded = open_copies(ws, {"tagged.mp3>a.mp3"});
        // A file of zero bytes still counts as an image found, so the problem comes up only when
        // it is read.
        fixtures::write(ws.file("x_cover.png"), QByteArray());
        fixtures::write(ws.file("x.csv"), "No,Filename,Title\r\n1,a.mp3,A\r\n");
        const CsvImportWork work =
            csv_import_changes(plan_for(ws.file("x.csv"), loaded.files), loaded.files);
        // The row still gives a change, but without a cover, so the empty image does not wipe the
        // one a.mp3 has.
        QVERIFY(!work.changes[0].cover);
        QCOMPARE(work.cover_errors,
                 QStringList{"a.mp3: cover art not restored from x_cover.png: the image file is "
                             "empty"});
    }
};

// Runs with a QCoreApplication and needs no display, so tests added here cannot use classes that
// need a QGuiApplication, such as QPixmap.
QTEST_GUILESS_MAIN(TestCsvExchange)
#include "test_csv_exchange.moc"
