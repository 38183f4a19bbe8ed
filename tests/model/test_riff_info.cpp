// Finding and removing RIFF INFO lists, byte by byte, on RIFF files built in memory.

#include "file_probe.h"
#include "fixtures.h"
#include "model/audio_file.h"
#include "model/riff_info.h"

#include <QtTest>

using probe::chunk;
using probe::le32;
using probe::riff;

namespace {

const QByteArray FMT = probe::fmt_chunk(8000, 8, 1);
const QByteArray DATA = chunk("data", QByteArray("\x80\x81\x82\x83\x84", 5)); // odd: padded
// The length is given because a plain literal would end at the NUL. The list's payload is 4 + 8 +
// 6 = 18 bytes, even, so it has no pad byte.
const QByteArray INFO = chunk("LIST", "INFO" + chunk("INAM", QByteArray("Title\0", 6)));
// INAM is put together by hand to leave out its own pad: the payload is 4 + 4 + 4 + 1 = 13 bytes,
// so the LIST itself is odd and chunk() pads it to 22 bytes in all.
const QByteArray INFO_ODD = chunk("LIST", "INFO" + QByteArray("INAM") + le32(1) + "x");
// Also a LIST, but of another type: it must survive, so matching on the chunk id alone would fail
// the rows that use it.
const QByteArray ADTL = chunk("LIST", "adtl" + chunk("labl", le32(1) + "Cue"));

} // namespace

// The table covers chunk layouts on bytes built in memory. The slots after it cover what depends
// on a real file: a large zero tail, tags held in memory, other formats, permissions and failures.
class TestRiffInfo : public QObject {
    Q_OBJECT

    // An AudioFile on a real WAV whose bytes are then replaced: the two operations read
    // the file itself, whatever the object loaded.
    struct Subject {
        // Declared first and so destroyed last: the AudioFile is gone before the workspace its
        // path lies in.
        fixtures::Workspace ws;
        QString path;
        std::unique_ptr<AudioFile> file;
        explicit Subject(const QByteArray& content, const QString& name = "subject.wav") {
            path = ws.copy("untagged.wav", name);
            // The object is made while the path still holds the real WAV. Rows such as the four
            // bytes "RIFF" are written only afterwards, so they never have to pass as a loadable
            // file.
            file = std::make_unique<AudioFile>(path);
            fixtures::write(path, content);
        }
    };

private Q_SLOTS:
    // Rows with found = false leave expected empty, because scan_and_strip then compares the file
    // with input instead.
    void scan_and_strip_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("expected"); // the file after strip_riff_info

        // The expected bytes go through riff() as well, so a match covers the size in the header
        // and not just the chunks.
        QTest::newRow("INFO between fmt and data")
            << riff(FMT + INFO + DATA) << true << riff(FMT + DATA);
        QTest::newRow("two INFO lists, adtl kept")
            << riff(FMT + INFO + DATA + ADTL + INFO_ODD) << true << riff(FMT + DATA + ADTL);
        // The list takes 8 + 13 + 1 = 22 bytes. Removing only 21 would leave its pad byte in front
        // of "data" and shift every later chunk by one.
        QTest::newRow("odd INFO list and its pad byte")
            << riff(FMT + INFO_ODD + DATA) << true << riff(FMT + DATA);
        const QByteArray odd = chunk("odd ", "abc");
        // "odd " has 3 bytes of payload and fills 12 with its pad. A walk that forgot the pad
        // would look for the LIST header one byte early and miss it.
        QTest::newRow("odd chunk keeps its pad, next chunk found")
            << riff(FMT + odd + INFO + DATA) << true << riff(FMT + odd + DATA);
        // 11 bytes with nothing after them: the missing pad must neither hide the chunk nor be
        // added when the file is rewritten.
        const QByteArray unpadded_last = "last" + le32(3) + "xyz";
        QTest::newRow("odd last chunk without pad stays as it is")
            << riff(FMT + INFO + DATA + unpadded_last) << true << riff(FMT + DATA + unpadded_last);
        // A chunk header takes 8 bytes, so a remainder of 1 to 7 cannot be a chunk and is not
        // carried over into the rewritten file. This row and the next test both ends of that
        // range.
        QTest::newRow("1 stray byte dropped")
            << riff(FMT + INFO + DATA) + "\x01" << true << riff(FMT + DATA);
        QTest::newRow("7 stray bytes dropped")
            << riff(FMT + INFO + DATA) + "1234567" << true << riff(FMT + DATA);
        // Declares 1000 bytes but has 13. The chunk is kept with its size field unchanged, and the
        // new RIFF size counts the bytes really there.
        const QByteArray cut = "long" + le32(1000) + "only a little";
        QTest::newRow("chunk past the end kept as far as it reaches")
            << riff(FMT + INFO + DATA) + cut << true << riff(FMT + DATA + cut);
        // The declared RIFF size is not trusted: INFO after it is found too.
        QTest::newRow("INFO after the declared end")
            << riff(FMT + DATA) + INFO << true << riff(FMT + DATA);

        // Zeros where a chunk would start end the walk; they stay behind the chunks kept.
        const QByteArray zeros(64, '\0');
        // The zeros start out beyond the declared RIFF size; after the rewrite they are counted in
        // it, so this row and the next end in the same bytes.
        QTest::newRow("zeros after the last chunk stay")
            << riff(FMT + INFO + DATA) + zeros << true << riff(FMT + DATA + zeros);
        QTest::newRow("zeros inside the RIFF size stay")
            << riff(FMT + INFO + DATA + zeros) << true << riff(FMT + DATA + zeros);
        // The second INFO list stays in the file, yet has_riff_info answers false afterwards,
        // since scanning and stripping stop at the same place.
        QTest::newRow("INFO after the zeros is not walked to")
            << riff(FMT + INFO + DATA + zeros + INFO) << true << riff(FMT + DATA + zeros + INFO);

        // Nothing to strip: the file stays byte for byte, stray bytes included.
        QTest::newRow("no INFO, stray bytes stay")
            << riff(FMT + DATA) + "abc" << false << QByteArray();
        QTest::newRow("lower-case info is not INFO")
            << riff(FMT + chunk("LIST", "info" + chunk("INAM", "ab")) + DATA) << false
            << QByteArray();
        QTest::newRow("INFO as a chunk id is not a list")
            << riff(FMT + chunk("INFO", "INFO") + DATA) << false << QByteArray();
        // The payload is 2 bytes, too short for the four-character type, and the file ends there,
        // so the type must not be read without checking the size.
        QTest::newRow("LIST too short for a list type")
            << riff(FMT + DATA) + "LIST" + le32(2) + "IN" << false << QByteArray();
        QTest::newRow("only adtl") << riff(FMT + ADTL + DATA) << false << QByteArray();
        // Only the header differs from the first row in this and the next two rows, so it alone
        // decides that the file is left as it is.
        QTest::newRow("RIFX") << riff(FMT + INFO + DATA, "RIFX") << false << QByteArray();
        QTest::newRow("RF64") << riff(FMT + INFO + DATA, "RF64") << false << QByteArray();
        QTest::newRow("RIFF but not WAVE")
            << riff(FMT + INFO + DATA, "RIFF", "AVI ") << false << QByteArray();
        QTest::newRow("shorter than a header") << QByteArray("RIFF") << false << QByteArray();
    }
    void scan_and_strip() {
        QFETCH(QByteArray, input);
        QFETCH(bool, found);
        QFETCH(QByteArray, expected);
        Subject s(input);
        QCOMPARE(s.file->has_riff_info(), found);
        QCOMPARE(s.file->strip_riff_info(),
                 found ? RiffStripResult::Stripped : RiffStripResult::Unchanged);
        const QByteArray after = fixtures::read(s.path);
        if (!found) {
            QCOMPARE(after, input);
            return;
        }
        QCOMPARE(after, expected);
        // The size at offset 4 counts everything after the first 8 bytes. Checking it against the
        // real length does not depend on riff() having built expected correctly.
        QCOMPARE(probe::read_le32(after, 4), quint32(after.size() - 8));
        // A second strip must find nothing and write nothing, so calling it repeatedly is
        // harmless.
        QVERIFY(!s.file->has_riff_info());
        QCOMPARE(s.file->strip_riff_info(), RiffStripResult::Unchanged); // nothing left to do
        QCOMPARE(fixtures::read(s.path), expected);
    }

    // A recording made into a file allocated ahead ends in zeros, many megabytes of them: the
    // walk stops at the first eight, so its time and memory follow the chunks alone, and
    // whatever rewrites the chunks keeps the zeros as they are. (Sparse: costs no disk.)
    void zero_tail_ends_the_walk() {
        fixtures::Workspace ws;
        const QString path = ws.copy("info.wav", "allocated.wav");
        // The layout before growing is the yardstick: the zeros must add no chunks, and the strip
        // must take away exactly one.
        const RiffLayout plain = read_riff_layout(path);
        QVERIFY(!plain.has_tail());
        const qint64 size = QFileInfo(path).size();
        // 16 MiB; the cast comes before the shift so that it is done in 64 bits.
        const qint64 zeros = qint64(16) << 20;
        QVERIFY(QFile::resize(path, size + zeros));
        const RiffLayout layout = read_riff_layout(path);
        QCOMPARE(layout.chunks.size(), plain.chunks.size());
        // The tail is the offset at which the zeros begin, here the old end of the file.
        QCOMPARE(layout.tail, size);
        QVERIFY(layout.has_info());

        AudioFile f(path);
        QCOMPARE(f.strip_riff_info(), RiffStripResult::Stripped);
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(read_riff_layout(path).chunks.size(), plain.chunks.size() - 1);
        QVERIFY(after.seek(after.size() - zeros));
        QCOMPARE(after.read(zeros), QByteArray(int(zeros), '\0'));
    }

    // A real file, named in capitals; the tags in memory are not touched by the strip.
    void upper_case_extension_and_memory_untouched() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.wav", "LOUD.WAV");
        AudioFile f(path);
        QCOMPARE(f.extension, QString(".wav"));
        // Set in memory and not saved, so that it differs from the title on disk.
        f.set_tag("title", "Pending");
        QVERIFY(f.has_riff_info());
        const QByteArray data_before = probe::chunk_data(fixtures::read(path), "data");
        QCOMPARE(f.strip_riff_info(), RiffStripResult::Stripped);
        QVERIFY(!f.has_riff_info());
        QCOMPARE(f.get_tag("title"), QString("Pending"));
        const QByteArray after = fixtures::read(path);
        QCOMPARE(probe::chunk_ids(after), (QList<QByteArray>{"fmt ", "data", "id3 "}));
        QCOMPARE(probe::chunk_data(after, "data"), data_before);
        // Loading again brings back the title from disk: the strip kept the id3 chunk and did not
        // write the pending title into it.
        f.load();
        QCOMPARE(f.get_tag("title"), QString("Fixture Title"));
    }

    void other_formats_never_have_riff_info() {
        fixtures::Workspace ws;
        for (const char* name : {"tagged.mp3", "tagged.flac", "aac.m4a"}) {
            AudioFile f(ws.copy(name));
            QVERIFY(!f.has_riff_info());
            // Having no INFO list to look for counts as Unchanged, not as Failed.
            QCOMPARE(f.strip_riff_info(), RiffStripResult::Unchanged);
        }
    }

    void permissions_are_kept() {
        fixtures::Workspace ws;
        const QString path = ws.copy("info.wav");
        // Group write is a bit that the common umask 022 takes from new files, so a rewrite
        // through a new file that did not copy the mode would show up here.
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                           QFile::WriteGroup | QFile::ReadUser | QFile::WriteUser;
        QVERIFY(QFile::setPermissions(path, perms));
        // Read back from disk, as the flags reported need not be the very set that was asked for.
        const auto before = QFileInfo(path).permissions();
        AudioFile f(path);
        QCOMPARE(f.strip_riff_info(), RiffStripResult::Stripped);
        QCOMPARE(QFileInfo(path).permissions(), before);
        // Nothing else was left behind in the folder.
        QCOMPARE(QDir(ws.root()).entryList(QDir::Files), QStringList{"info.wav"});
    }

    void read_only_file_is_left_alone() {
        fixtures::Workspace ws;
        const QString path = ws.copy("info.wav");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        // Looking needs only read access, so the list is still found; it is the strip that fails.
        QVERIFY(f.has_riff_info());
        // Told apart from "nothing to remove", with the reason for the user.
        QString error;
        QCOMPARE(f.strip_riff_info(&error), RiffStripResult::Failed);
        QVERIFY2(error.startsWith("Permission denied"), qPrintable(error));
        QCOMPARE(fixtures::read(path), before);
    }

    void vanished_file_fails() {
        Subject s(riff(FMT + INFO + DATA));
        QVERIFY(QFile::remove(s.path));
        // For a file that is gone the scan just answers false, so false alone does not prove that
        // a readable file was checked; only the strip reports the failure.
        QVERIFY(!s.file->has_riff_info());
        QString error;
        QCOMPARE(s.file->strip_riff_info(&error), RiffStripResult::Failed);
        QVERIFY(!error.isEmpty());
        // The failed strip must not bring the file back by opening the path for writing.
        QVERIFY(!QFile::exists(s.path));
    }
};

// Unlike QTEST_GUILESS_MAIN this creates a GUI application when Qt Gui is linked, so a run without
// a display needs a platform plugin such as offscreen.
QTEST_MAIN(TestRiffInfo)
#include "test_riff_info.moc"
