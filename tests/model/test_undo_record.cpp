/*
 * Exercises the undo records for tag edits and renames against real audio copies in a temporary
 * workspace. Tag records are captured from AudioFile objects and compared with the state of those
 * objects and with the fixture's cover bytes. The rename record is built by hand, after which the
 * restore is checked on disk and in the objects. Each test builds its own data, so they can run in
 * any order.
 */
#include "model/undo_record.h"
#include "text/tag_vocabulary.h"

#include "fixtures.h"

#include <QFile>
#include <QtTest>

namespace {

// Captures take raw pointers from this shared_ptr; the rename entries and the restore are given
// the shared_ptr itself.
std::shared_ptr<AudioFile> open(const QString& path) {
    return std::make_shared<AudioFile>(path);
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
        // A tag record leaves the type empty, while a rename record sets it to "rename".
        QVERIFY(record.type.isEmpty());
        QCOMPARE(int(record.files.size()), 1);
        const TagUndoFile& entry = record.files[0];
        QCOMPARE(entry.filepath, file->filepath);
        QStringList keys;
        for (const auto& kv : entry.tags)
            keys << kv.first;
        QCOMPARE(keys, file_tag_keys());
        // Index 5 is the title only because the check above pins the keys to the order of
        // file_tag_keys().
        QCOMPARE(entry.tags[5].second, QString("Typed but not saved")); // in-memory state
        QVERIFY(entry.cover_art.has_value());
        QCOMPARE(*entry.cover_art, *file->get_cover_art_data());
    }

    void stack_keeps_the_newest_twenty() {
        std::vector<UndoRecord> stack;
        // One push over the limit: after "21" goes in, "1" has dropped off the front and "2" is
        // the oldest left.
        for (int i = 1; i <= 21; ++i) {
            UndoRecord r;
            r.description = QString::number(i);
            push_undo_record(stack, std::move(r));
        }
        QCOMPARE(int(stack.size()), 20);
        QCOMPARE(stack.front().description, QString("2"));
        QCOMPARE(stack.back().description, QString("21"));
    }

    // A cover that cannot be read at capture is recorded as unknown, never as "no cover";
    // files with the same cover share one copy of its bytes.
    void capture_marks_an_unreadable_cover_unknown() {
        fixtures::Workspace ws;
        auto readable = open(ws.copy("tagged.mp3", "a.mp3"));
        auto hiccup = open(ws.copy("tagged.flac", "b.flac")); // a cover of its own
        auto bare = open(ws.copy("untagged.mp3", "c.mp3"));
        auto same = open(ws.copy("aac.m4a", "d.m4a")); // the same JPEG as a.mp3
        // Must come after open() and before the capture, so the object exists but its file no
        // longer holds a readable cover.
        fixtures::write(hiccup->filepath, "cannot be read just now");
        const UndoRecord record =
            capture_tag_record({readable.get(), hiccup.get(), bare.get(), same.get()}, "Batch");
        const QByteArray jpg = fixtures::read(fixtures::path("cover.jpg"));
        const TagUndoFile& a = record.files[0];
        QVERIFY(a.cover_known);
        QCOMPARE(a.cover_art, std::optional<QByteArray>(jpg));
        QCOMPARE(a.cover_fingerprint, readable->cover_fingerprint());
        const TagUndoFile& b = record.files[1];
        QVERIFY(!b.cover_known);
        QVERIFY(!b.cover_art);
        const TagUndoFile& c = record.files[2];
        // Both this entry and the previous one have an empty cover_art; only cover_known tells "no
        // cover" from "could not read".
        QVERIFY(c.cover_known);
        QVERIFY(!c.cover_art);
        QVERIFY(c.cover_fingerprint.isEmpty());
        const TagUndoFile& d = record.files[3];
        QVERIFY(d.cover_known);
        QCOMPARE(d.cover_fingerprint, a.cover_fingerprint);
        QCOMPARE(d.cover_art->constData(), a.cover_art->constData()); // one copy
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
            // The entry has to be stored before filepath and filename change below, because it
            // keeps the old ones to go back to.
            record.renames.push_back({f, f->filepath, f->filename});
            QVERIFY(QFile::rename(f->filepath, new_path));
            f->filepath = new_path;
            f->filename = QFileInfo(new_path).fileName();
        }
        // Someone else takes b's old name meanwhile: it must not be overwritten.
        fixtures::write(ws.file("b.mp3"), "someone else");

        // Leaving the third file out of the list is what makes it count as not loaded. It yields
        // neither an error nor a restored entry.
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

// No GUI application is needed here. The moc include must follow because the Q_OBJECT class is
// defined in this .cpp.
QTEST_GUILESS_MAIN(TestUndoRecord)
#include "test_undo_record.moc"
