// Damaged files (cut short, bytes flipped in headers and tags, length fields pointing past
// the end or at nothing, empty) load or fail with a reason; none crashes or hangs the model.
// A file that does load can be read further and saved, or fails that with a reason too.

#include "corrupt_corpus.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QDir>
#include <QtTest>

#include <algorithm>
#include <memory>

class CorruptFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_damaged_copy_loads_or_says_why_data() {
        QTest::addColumn<QString>("fixture");
        for (const char* f : {"tagged.mp3", "tagged_v24.mp3", "id3v1.mp3", "tagged.wav", "info.wav",
                              "tagged.flac", "untagged.flac", "aac.m4a", "alac.m4a", "untagged.m4a",
                              "fragmented.m4a", "double_id3.wav", "zero_tail.wav"})
            QTest::newRow(f) << f;
    }
    void every_damaged_copy_loads_or_says_why() {
        QFETCH(QString, fixture);
        const int dot = fixture.lastIndexOf('.');
        const QString ext = fixture.mid(dot);
        const auto copies = corrupt::damaged_copies(
            fixture.left(dot), ext, fixtures::read(fixtures::path(fixture)), 13, 8, 16);
        // Every kind of damage is represented: the generator's own contract.
        for (const char* kind : {".empty.", ".cut.", ".flip.", ".size."})
            QVERIFY2(std::any_of(copies.begin(), copies.end(),
                                 [&](const corrupt::Sample& s) { return s.name.contains(kind); }),
                     kind);
        // A spread of the copies keeps the test short; the generator tool makes them all.
        const size_t step = std::max<size_t>(1, copies.size() / 40);
        fixtures::Workspace ws;
        int loaded = 0;
        for (size_t i = 0; i < copies.size(); i += step) {
            const corrupt::Sample& s = copies[i];
            const QString path = ws.file(s.name);
            fixtures::write(path, s.bytes);
            std::unique_ptr<AudioFile> f;
            try {
                f = std::make_unique<AudioFile>(path);
            } catch (const AudioFileError& e) {
                const QString prefix = QString("Failed to load %1: ").arg(s.name);
                QVERIFY2(e.text.startsWith(prefix) &&
                             !e.text.mid(prefix.size()).trimmed().isEmpty(),
                         qPrintable(s.name + " -> " + e.text));
                continue;
            }
            ++loaded;
            f->get_file_info();
            f->get_cover_art_data();
            f->has_riff_info();
            f->set_tag("title", "Saved over damage");
            try {
                f->save(3);
            } catch (const AudioFileError& e) {
                QVERIFY2(!e.text.trimmed().isEmpty(), qPrintable(s.name));
            }
        }
        QVERIFY2(loaded > 0, "not one copy loaded: the damage no longer spares anything");
    }

    // The generator finds the structure it damages, and gives the same files for a seed.
    void generator_is_deterministic_and_finds_the_length_fields_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("min_fields");
        QTest::newRow("mp3 tag and frames") << "tagged.mp3" << 3;
        QTest::newRow("wav chunks") << "tagged.wav" << 3;
        QTest::newRow("flac blocks") << "tagged.flac" << 3;
        QTest::newRow("m4a boxes") << "aac.m4a" << 10;
    }
    void generator_is_deterministic_and_finds_the_length_fields() {
        QFETCH(QString, fixture);
        QFETCH(int, min_fields);
        const QByteArray bytes = fixtures::read(fixtures::path(fixture));
        const QString ext = fixture.mid(fixture.lastIndexOf('.'));
        const corrupt::Layout layout = corrupt::layout_of(bytes, ext);
        QVERIFY2(int(layout.sizes.size()) >= min_fields,
                 qPrintable(QString::number(layout.sizes.size())));
        for (const corrupt::SizeField& f : layout.sizes)
            QVERIFY(f.at >= f.element && f.at + f.width <= bytes.size());
        const auto a = corrupt::damaged_copies("x", ext, bytes, 7, 5, 5);
        const auto b = corrupt::damaged_copies("x", ext, bytes, 7, 5, 5);
        const auto c = corrupt::damaged_copies("x", ext, bytes, 8, 5, 5);
        QCOMPARE(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].name, b[i].name);
            QVERIFY(a[i].bytes == b[i].bytes);
            QVERIFY(a[i].bytes != bytes);
        }
        bool differs = a.size() != c.size();
        for (size_t i = 0; !differs && i < a.size(); ++i)
            differs = a[i].bytes != c[i].bytes;
        QVERIFY(differs);
    }
};

QTEST_MAIN(CorruptFilesTest)
#include "test_corrupt_files.moc"
