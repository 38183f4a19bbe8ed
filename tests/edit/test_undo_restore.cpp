// Undoing a tag record through the apply loop: tags and the chosen ID3v2 version, files no
// longer loaded, failures, and the pictures. The cover is written back only where it changed
// and where the record could read it; pictures are checked with TagLib, past the model.
#include "edit/undo_restore.h"

#include "fixtures.h"
#include "picture_probe.h"

#include <QFile>
#include <QtTest>

namespace {

std::shared_ptr<AudioFile> open(const QString& path) {
    return std::make_shared<AudioFile>(path);
}

int id3_major_version(const QString& path) {
    const QByteArray head = fixtures::read(path).left(4);
    return head.startsWith("ID3") ? head[3] : -1;
}

void formats() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("mp3") << "tagged.mp3";
    QTest::newRow("wav") << "tagged.wav";
    QTest::newRow("flac") << "tagged.flac";
    QTest::newRow("m4a") << "aac.m4a";
}

// A copy of the fixture holding a back cover PNG first and the front cover JPEG second.
QString two_picture_copy(fixtures::Workspace& ws, const QString& fixture) {
    const QString path = ws.copy(fixture);
    picture_probe::give_two_pictures(path);
    return path;
}

} // namespace

class TestUndoRestore : public QObject {
    Q_OBJECT

    QByteArray png = fixtures::read(fixtures::path("cover.png"));

private Q_SLOTS:
    void restore_writes_tags_cover_and_chosen_version() {
        fixtures::Workspace ws;
        auto tagged = open(ws.copy("tagged.mp3"));
        auto bare = open(ws.copy("untagged.mp3"));
        auto forgotten = open(ws.copy("tagged.flac"));
        const UndoRecord record =
            capture_tag_record({tagged.get(), bare.get(), forgotten.get()}, "Batch");

        tagged->set_tag("title", "Changed");
        tagged->set_cover_art_data(std::nullopt);
        tagged->save(3);
        bare->set_tag("artist", "Someone");
        bare->set_cover_art_data(fixtures::read(fixtures::path("cover.png")));
        bare->save(3);

        // Only two files are still loaded; the third is passed over without a word.
        const RestoreResult result = restore_tag_record(record, {tagged, bare}, 4);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(int(result.restored.size()), 2);

        AudioFile tagged_back(tagged->filepath);
        QCOMPARE(tagged_back.get_tag("title"), QString("Fixture Title"));
        QCOMPARE(*tagged_back.get_cover_art_data(), fixtures::read(fixtures::path("cover.jpg")));
        QCOMPARE(id3_major_version(tagged->filepath), 4);
        AudioFile bare_back(bare->filepath);
        QCOMPARE(bare_back.get_tag("artist"), QString());
        QVERIFY(!bare_back.get_cover_art_data().has_value());
    }

    void restore_goes_on_after_a_failure() {
        fixtures::Workspace ws;
        auto gone = open(ws.copy("tagged.mp3", "gone.mp3"));
        auto kept = open(ws.copy("tagged.flac"));
        const UndoRecord record = capture_tag_record({gone.get(), kept.get()}, "Batch");
        kept->set_tag("album", "Other");
        kept->save(3);
        QVERIFY(QFile::remove(gone->filepath));
        const RestoreResult result = restore_tag_record(record, {gone, kept}, 3);
        QCOMPARE(int(result.restored.size()), 1);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors[0].startsWith("gone.mp3: "));
        QCOMPARE(AudioFile(kept->filepath).get_tag("album"), QString("Fixture Album"));
    }

    void failed_restore_leaves_the_disk_state_in_memory() {
        fixtures::Workspace ws;
        auto locked = open(ws.copy("tagged.mp3", "locked.mp3"));
        const UndoRecord record = capture_tag_record({locked.get()}, "Save locked.mp3");
        locked->set_tag("title", "Written Later");
        locked->save(3);
        QFile::setPermissions(locked->filepath,
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const RestoreResult result = restore_tag_record(record, {locked}, 3);
        QFile::setPermissions(locked->filepath, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.restored.empty());
        QCOMPARE(result.failed, std::vector<AudioFile*>{locked.get()});
        // Not "Fixture Title": that value never reached the disk.
        QCOMPARE(locked->get_tag("title"), QString("Written Later"));
        QVERIFY(!locked->has_unsaved_changes());
    }

    // The issue that lost a front cover: undoing a title edit rewrote the pictures although
    // the cover never changed.
    void unchanged_cover_keeps_every_picture_data() { formats(); }
    void unchanged_cover_keeps_every_picture() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        auto file = open(two_picture_copy(ws, fixture));
        const QStringList before = picture_probe::pictures_in(file->filepath);
        QCOMPARE(before.size(), 2);
        const UndoRecord record = capture_tag_record({file.get()}, "Save");
        file->set_tag("title", "Changed");
        file->save(3);
        QVERIFY(restore_plan(record, {file}).at(0).cover == std::nullopt);
        const RestoreResult result = restore_tag_record(record, {file}, 3);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(AudioFile(file->filepath).get_tag("title"), QString("Fixture Title"));
        QCOMPARE(picture_probe::pictures_in(file->filepath), before);
    }

    // A cover that did change comes back, as the file's only picture: the recorded first one.
    void changed_cover_is_written_back_data() { formats(); }
    void changed_cover_is_written_back() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        auto file = open(two_picture_copy(ws, fixture));
        const UndoRecord record = capture_tag_record({file.get()}, "Add cover art");
        QVERIFY(file->add_cover_art(ws.copy("cover.jpg", "dropped.jpg")));
        QCOMPARE(picture_probe::pictures_in(file->filepath).size(), 1);
        const RestoreResult result = restore_tag_record(record, {file}, 3);
        QVERIFY(result.errors.isEmpty());
        const QString kind = fixture.endsWith(".m4a") ? "- png" : "3 image/png";
        QCOMPARE(picture_probe::pictures_in(file->filepath),
                 QStringList{picture_probe::describe(kind.section(' ', 0, 0),
                                                     kind.section(' ', 1).toLatin1(), png)});
    }

    // The record could not read the cover: undo never takes that for "no cover".
    void cover_unknown_at_capture_is_left_alone_data() { formats(); }
    void cover_unknown_at_capture_is_left_alone() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        auto file = open(two_picture_copy(ws, fixture));
        const QStringList before = picture_probe::pictures_in(file->filepath);
        const QByteArray bytes = fixtures::read(file->filepath);
        fixtures::write(file->filepath, "for a moment the file cannot be read");
        const UndoRecord record = capture_tag_record({file.get()}, "Save");
        QVERIFY(!record.files[0].cover_known);
        fixtures::write(file->filepath, bytes);
        file->set_tag("title", "Changed");
        file->save(3);
        const RestoreResult result = restore_tag_record(record, {file}, 3);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(AudioFile(file->filepath).get_tag("title"), QString("Fixture Title"));
        QCOMPARE(picture_probe::pictures_in(file->filepath), before);
    }

    // A file that had no picture when the record was made loses the one added since.
    void cover_added_since_is_removed() {
        fixtures::Workspace ws;
        auto file = open(ws.copy("untagged.flac"));
        const UndoRecord record = capture_tag_record({file.get()}, "Add cover art");
        QVERIFY(file->add_cover_art(ws.copy("cover.png")));
        QVERIFY(restore_tag_record(record, {file}, 3).errors.isEmpty());
        QVERIFY(picture_probe::pictures_in(file->filepath).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUndoRestore)
#include "test_undo_restore.moc"
