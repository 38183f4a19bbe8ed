// No file stays open between calls: many more loaded files than the process may open.

#include "fixtures.h"
#include "model/audio_file.h"

#include <QDir>
#include <QtTest>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

// Lowers the process limit to 64 open descriptors and then keeps 520 AudioFile objects alive, so
// objects that held their files open would soon run out. The entries of /proc/self/fd are counted
// before loading, after it and after a round of saves, and must agree. initTestCase stores the old
// limit that cleanupTestCase puts back.
int open_descriptors() {
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

} // namespace

class TestDescriptors : public QObject {
    Q_OBJECT

    rlimit saved{};

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
        rlimit low = saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
        // without privileges.
        low.rlim_cur = 64;
        QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
    }

    void cleanupTestCase() { setrlimit(RLIMIT_NOFILE, &saved); }

    void hundreds_of_files_held_at_once() {
        fixtures::Workspace ws;
        const QStringList sources = {"tagged.mp3", "tagged.wav", "tagged.flac", "aac.m4a"};
        const int before = open_descriptors();
        std::vector<std::unique_ptr<AudioFile>> files;
        for (int i = 0; i < 520; ++i) {
            const QString& source = sources[i % sources.size()];
            // The padded index keeps the copies apart: i = 7 gives "007_aac.m4a".
            const QString path =
                ws.copy(source, QString("%1_%2").arg(i, 3, 10, QLatin1Char('0')).arg(source));
            files.push_back(std::make_unique<AudioFile>(path));
            QCOMPARE(files.back()->get_tag("title"), QString("Fixture Title"));
        }
        QCOMPARE(open_descriptors(), before);

        // Every object still answers, reads its cover from disk and saves.
        for (auto& f : files) {
            QCOMPARE(f->get_tag("artist"), QString("Fixture Artist"));
            QCOMPARE(f->get_file_info().value("modified_date").size(), 19);
        }
        for (int i = 0; i < 8; ++i) {
            // 60 is a multiple of 4, so indices 0 to 420 all pick copies of tagged.mp3, saved as
            // ID3v2.3 for even i and v2.4 for odd.
            AudioFile& f = *files[size_t(i * 60)];
            f.set_tag("title", QString("Saved %1").arg(i));
            f.save(i % 2 ? 4 : 3);
            QVERIFY(f.add_cover_art(fixtures::path("cover.png")));
            QVERIFY(f.get_cover_art_data());
            QVERIFY(!f.has_riff_info());
        }
        QCOMPARE(open_descriptors(), before);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(AudioFile(files[size_t(i * 60)]->filepath).get_tag("title"),
                     QString("Saved %1").arg(i));
    }
};

QTEST_MAIN(TestDescriptors)
#include "test_descriptors.moc"
