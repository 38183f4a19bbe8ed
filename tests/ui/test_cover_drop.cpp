// The cover view takes a dropped image: for the file being edited or for every selected file.
#include "cover_test_helpers.h"
#include "external_readers.h"
#include "image_entries.h"
#include "watchdog.h"

#include "model/diagnostics.h"

#include <cstdio>
#include <iostream>
#include <sstream>

using namespace cover_test;
using image_entries::Entry;

namespace {

// The model's diagnostic lines while it lives.
class CapturedLines {
public:
    // Points the model's global diagnostic stream at a temporary file, which the C library deletes
    // once it is closed. Lines written before this object exists are not caught.
    CapturedLines() : file(std::tmpfile()) { set_diagnostic_stream(file); }
    ~CapturedLines() {
        // The stream must be reset before the file is closed, or the model would go on writing to
        // a closed FILE.
        set_diagnostic_stream(nullptr);
        std::fclose(file);
    }
    QStringList lines() const {
        // C requires a flush or a repositioning between writing to a stream and reading from it.
        // The rewind also makes each call return the lines from the start. Reading up to the end
        // of the file leaves the stream ready for further writes, so capturing can go on after a
        // call.
        std::fflush(file);
        std::rewind(file);
        QByteArray text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, int(n));
        return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    }

private:
    std::FILE* file;
};

// What the window prints to standard output while it lives.
class CapturedCout {
public:
    // Swaps the buffer of std::cout for that of the string stream and keeps the old one. The
    // destructor puts it back before the members are destroyed, so std::cout never points to a
    // dead buffer.
    CapturedCout() : old(std::cout.rdbuf(out.rdbuf())) {}
    ~CapturedCout() { std::cout.rdbuf(old); }
    QStringList lines() const {
        return QString::fromStdString(out.str()).split('\n', Qt::SkipEmptyParts);
    }

private:
    std::ostringstream out;
    std::streambuf* old;
};

} // namespace

class TestCoverDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drag_acceptance_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one png") << QStringList{"a.png"} << true;
        QTest::newRow("upper-case JPG") << QStringList{"A.JPG"} << true;
        QTest::newRow("jpeg") << QStringList{"a.jpeg"} << true;
        QTest::newRow("gif") << QStringList{"a.gif"} << false;
        QTest::newRow("two images") << QStringList{"a.png", "b.jpg"} << false;
    }
    void drag_acceptance() {
        QFETCH(QStringList, names);
        QFETCH(bool, accepted);
        // A view on its own: in the window a refused drag goes on to the window's file drop.
        CoverArtLabel label;
        QList<QUrl> urls;
        for (const QString& n : names)
            urls << QUrl::fromLocalFile("/music/" + n);
        QCOMPARE(drag_accepted(&label, urls), accepted);
    }

    // The wav row has no cover to begin with, so undo must take the new one away again instead of
    // restoring bytes.
    void drop_on_one_file_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::newRow("mp3 with a jpeg") << "tagged.mp3"
                                         << "a.mp3";
        QTest::newRow("flac with a png") << "tagged.flac"
                                         << "a.flac";
        QTest::newRow("m4a with a jpeg") << "aac.m4a"
                                         << "a.m4a";
        QTest::newRow("wav without") << "tagged.wav"
                                     << "a.wav";
    }
    void drop_on_one_file() {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        WindowFixture f;
        const QString path = f.load(copies({{fixture, name}})).first();
        const std::optional<QByteArray> before = cover_on_disk(path);
        f.click_row(0);
        // Unsaved typing goes to disk with the cover, and into the record made before.
        f.field("Title")->setText("Edited");
        drop(f.w().cover_label, fixtures::path("cover.png"));

        QCOMPARE(cover_on_disk(path),
                 std::optional<QByteArray>(fixtures::read(fixtures::path("cover.png"))));
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Edited"));
        QCOMPARE(f.status(), QString("Cover art added to %1").arg(name));
        QVERIFY(shows_picture(f.w()));
        QCOMPARE(f.w().cover_info_label->text(), QString("PNG  100 x 80"));
        QCOMPARE(f.w().undo_stack.back().description, QString("Add cover art to %1").arg(name));
        // The record holds the cover alone: undo gives the picture back, not the title.
        QVERIFY(f.w().undo_stack.back().files[0].tags.empty());
        // A cover goes into the record only if the drop changes it. tagged.flac already holds the
        // bytes of cover.png, so its row expects false. The mp3 and m4a rows hold a JPEG, and the
        // wav row compares an empty optional with bytes, so these expect true.
        QCOMPARE(f.w().undo_stack.back().files[0].cover_recorded,
                 before != fixtures::read(fixtures::path("cover.png")));
        QVERIFY(f.prompts.boxes().isEmpty());

        f.w().undo();
        QCOMPARE(cover_on_disk(path), before);
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Edited"));
    }

    void drop_with_nothing_selected() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        drop(f.w().cover_label, fixtures::path("cover.png"));
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"information|No File Selected|Please select a file first."});
        QVERIFY(f.w().undo_stack.empty());
    }

    void failed_drop_on_one_file_data() {
        QTest::addColumn<bool>("image_missing");
        QTest::newRow("image cannot be read") << true;
        QTest::newRow("audio file read-only") << false;
    }
    void failed_drop_on_one_file() {
        QFETCH(bool, image_missing);
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        const QString image = f.ws.copy("cover.png");
        const std::optional<QByteArray> before = cover_on_disk(path);
        f.click_row(0);
        // Deleting the image makes reading fail, and locking the audio file makes writing fail;
        // the user sees the same box for both. The image is a copy in the workspace, so the shared
        // fixture survives the deletion.
        if (image_missing)
            QFile::remove(image);
        else
            make_read_only(path);
        drop(f.w().cover_label, image);
        QCOMPARE(f.prompts.box_lines(), QStringList{"critical|Error|Failed to add cover art."});
        QCOMPARE(cover_on_disk(path), before);
        // The record was made before the attempt.
        QCOMPARE(f.w().undo_stack.size(), size_t(1));
        // The cover that was not written is not shown as the file's cover later on.
        QCOMPARE(f.w().current_file->get_cover_art_data(), before);
        // After the failure the object in memory agrees with the disk again, so nothing is left
        // that looks like an edit waiting to be saved.
        QVERIFY(!f.w().current_file->has_unsaved_changes());
    }

    // Whatever stands at a dropped image's name that is no bounded JPEG or PNG file is refused
    // without blocking, with the reason on the diagnostic line, and the cover stays.
    void hostile_drop_on_one_file_data() {
        // The rows come from a helper shared with the batch test, so both must declare these two
        // columns with the same names, types and order.
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("reason");
        image_entries::add_hostile_rows();
    }
    void hostile_drop_on_one_file() {
        QFETCH(Entry, entry);
        QFETCH(QString, reason);
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        const QString image = f.ws.file("art.jpg");
        image_entries::make(entry, image);
        const QByteArray before = fixtures::read(path);
        f.click_row(0);
        // Created after loading and selecting, so that only lines caused by the drop are caught
        // and the exact comparison below holds.
        CapturedLines diagnostics;
        {
            // The inner block ends the watchdog right after the drop. It guards only the step that
            // could block, such as opening an entry that never delivers data, and not the slower
            // checks that follow.
            const Watchdog watchdog(30);
            drop(f.w().cover_label, image);
        }
        // Exactly one line is expected, made of the reason and the quoted path, in the form "Error
        // adding cover art: reason: 'path/art.jpg'". Passing both values to one arg() call fills
        // them in a single pass, so a percent sign in the first cannot be taken for a placeholder.
        QCOMPARE(diagnostics.lines(),
                 QStringList{QString("Error adding cover art: %1: '%2'").arg(reason, image)});
        QCOMPARE(f.prompts.box_lines(), QStringList{"critical|Error|Failed to add cover art."});
        QCOMPARE(fixtures::read(path), before);
        // A second reader, independent of the model, confirms that the file still holds exactly
        // one picture.
        QCOMPARE(external::mutagen_read(path)["pictures"].toInt(), 1);
        QVERIFY(shows_picture(f.w()));
    }

    void hostile_drop_on_a_batch_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("reason");
        image_entries::add_hostile_rows();
    }
    void hostile_drop_on_a_batch() {
        QFETCH(Entry, entry);
        QFETCH(QString, reason);
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        const QString image = f.ws.file("art.png");
        image_entries::make(entry, image);
        const QByteArray before_flac = fixtures::read(paths[1]);
        f.w().select_all_files();
        f.prompts.answers.push_back(QMessageBox::Yes);
        // In a batch the reasons go to standard output, not to the diagnostic stream that the
        // single-file test captures.
        CapturedCout out;
        {
            const Watchdog watchdog(30);
            drop(f.w().cover_label, image);
        }
        const QString why = QString("%1: '%2'").arg(reason, image);
        // The image is refused for each file separately, so there is one line per file, in load
        // order and with the file's name. The first refusal does not end the batch.
        QCOMPARE(out.lines(), (QStringList{"Error adding cover art to a.mp3: " + why,
                                           "Error adding cover art to b.flac: " + why}));
        QCOMPARE(f.status(), QString("Cover art added to 0 files"));
        // The view reflects the dropped image, which was refused, and not the selected files,
        // which still have their covers.
        QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
        QCOMPARE(fixtures::read(paths[1]), before_flac);
        for (const QString& p : paths)
            QCOMPARE(external::mutagen_read(p)["pictures"].toInt(), 1);
    }

    void drop_on_a_batch() {
        WindowFixture f;
        const QStringList paths = f.load(copies(
            {{"untagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"untagged.m4a", "c.m4a"}}));
        QList<std::optional<QByteArray>> before;
        for (const QString& p : paths)
            before << cover_on_disk(p);
        // The locked file stands between two writable ones, so the batch has to carry on past a
        // failure to reach c.m4a.
        make_read_only(paths[1]);
        f.w().select_all_files();
        f.prompts.answers.push_back(QMessageBox::Yes);
        drop(f.w().cover_label, fixtures::path("cover.jpg"));

        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"question|Confirm|Add cover art to 3 selected files?"});
        // The box line holds only kind, title and text, so the buttons are read from the box
        // itself. The comparison above has already proved that there is one.
        const auto q = f.prompts.boxes()[0];
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(q.default_button, QMessageBox::No);
        // The failed file is left out of the count; the view shows what was dropped.
        QCOMPARE(f.status(), QString("Cover art added to 2 files"));
        QVERIFY(shows_picture(f.w()));
        QCOMPARE(f.w().cover_info_label->text(), QString("JPEG  300 x 150"));
        QCOMPARE(menu_texts(f.w().cover_label), kFullMenu);
        const std::optional<QByteArray> jpeg = fixtures::read(fixtures::path("cover.jpg"));
        QCOMPARE(cover_on_disk(paths[0]), jpeg);
        QCOMPARE(cover_on_disk(paths[1]), before[1]);
        QCOMPARE(cover_on_disk(paths[2]), jpeg);
        QCOMPARE(f.w().undo_stack.back().description, QString("Add cover art to 3 files"));

        // Selecting the same files again tells the truth about the read-only one.
        f.w().deselect_all_files();
        f.w().select_all_files();
        QCOMPARE(f.w().cover_label->text(), QString("Multiple files\nwith different\ncover art"));

        // Write access comes back before undo(), so that a locked file cannot be what keeps an old
        // cover from being restored.
        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::WriteOwner);
        f.w().undo();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cover_on_disk(paths[i]), before[i]);
    }

    void batch_drop_answered_no_or_unreadable_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("answered No") << false;
        QTest::newRow("image vanished") << true;
    }
    void batch_drop_answered_no_or_unreadable() {
        QFETCH(bool, confirm);
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        const QString image = f.ws.copy("cover.png");
        f.w().select_all_files();
        // Only this row queues a Yes. The image is deleted after it was copied but before the
        // drop, so the user is still asked and the failure comes when the image is read.
        if (confirm) {
            f.prompts.answers.push_back(QMessageBox::Yes);
            QFile::remove(image);
        }
        drop(f.w().cover_label, image);
        QCOMPARE(cover_on_disk(paths[1]), std::optional<QByteArray>());
        QCOMPARE(cover_on_disk(paths[0]), fixtures::read(fixtures::path("cover.jpg")));
        // Nothing was written, so there is nothing to undo.
        QCOMPARE(f.w().undo_stack.size(), size_t(0));
        if (confirm) {
            QCOMPARE(f.status(), QString("Cover art added to 0 files"));
            // a.mp3 still has its JPEG, as checked above, but the view stands for the dropped
            // image, and that could not be read.
            QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
            QCOMPARE(f.w().cover_info_label->text(), QString());
        }
    }
};

QTEST_MAIN(TestCoverDrop)
#include "test_cover_drop.moc"
