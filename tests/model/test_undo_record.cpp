#include "model/tag_vocabulary.h"
#include "model/undo_record.h"

#include "fixtures.h"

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

} // namespace

class TestUndoRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void capture_holds_ten_tags_and_cover() {
        fixtures::Workspace ws;
        auto file = open(ws.copy("tagged.mp3"));
        file->set_tag("title", "Typed but not saved");
        const UndoRecord record = capture_tag_record({file.get()}, "Save tagged.mp3");
        QCOMPARE(record.description, QString("Save tagged.mp3"));
        QVERIFY(record.type.isEmpty());
        QCOMPARE(int(record.files.size()), 1);
        const TagUndoFile& entry = record.files[0];
        QCOMPARE(entry.filepath, file->filepath);
        QStringList keys;
        for (const auto& kv : entry.tags)
            keys << kv.first;
        QCOMPARE(keys, file_tag_keys());
        QCOMPARE(entry.tags[5].second, QString("Typed but not saved")); // in-memory state
        QVERIFY(entry.cover_art.has_value());
        QCOMPARE(*entry.cover_art, *file->get_cover_art_data());
    }

    void stack_keeps_the_newest_twenty() {
        std::vector<UndoRecord> stack;
        for (int i = 1; i <= 21; ++i) {
            UndoRecord r;
            r.description = QString::number(i);
            push_undo_record(stack, std::move(r));
        }
        QCOMPARE(int(stack.size()), 20);
        QCOMPARE(stack.front().description, QString("2"));
        QCOMPARE(stack.back().description, QString("21"));
    }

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

    void rename_back_and_refusal() {
        fixtures::Workspace ws;
        auto a = open(ws.copy("tagged.mp3", "a.mp3"));
        auto b = open(ws.copy("untagged.mp3", "b.mp3"));
        auto unloaded = open(ws.copy("tagged.flac", "c.flac"));
        UndoRecord record;
        record.type = "rename";
        record.description = "Rename 3 files";
        for (const auto& f : {a, b, unloaded}) {
            const QString new_path = f->filepath + ".renamed.mp3";
            record.renames.push_back({f, f->filepath, f->filename});
            QVERIFY(QFile::rename(f->filepath, new_path));
            f->filepath = new_path;
            f->filename = QFileInfo(new_path).fileName();
        }
        // Someone else takes b's old name meanwhile: it must not be overwritten.
        fixtures::write(ws.file("b.mp3"), "someone else");

        const RestoreResult result = restore_rename_record(record, {a, b});
        QCOMPARE(result.errors, QStringList{"b.mp3: File already exists"});
        QCOMPARE(int(result.restored.size()), 1);
        QCOMPARE(a->filepath, ws.file("a.mp3"));
        QCOMPARE(a->filename, QString("a.mp3"));
        QVERIFY(QFile::exists(ws.file("a.mp3")));
        QCOMPARE(fixtures::read(ws.file("b.mp3")), QByteArray("someone else"));
        QVERIFY(QFile::exists(ws.file("c.flac.renamed.mp3"))); // not loaded: left alone
    }
};

QTEST_GUILESS_MAIN(TestUndoRecord)
#include "test_undo_record.moc"
