// A save that runs out of room mid-write: the file keeps its old bytes, nothing is left
// beside it, and the error says why in the system's words.

#include "fixtures.h"
#include "model/audio_file.h"
#include "out_of_room.h"

#include <QDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

QString save_error(AudioFile& f) {
    try {
        f.save(3);
        return QString();
    } catch (const AudioFileError& e) {
        return e.text;
    }
}

// A cover far larger than any tag padding: the JPEG fixture with a long tail, which image
// readers ignore after the end-of-image marker.
QByteArray large_cover() {
    return fixtures::read(fixtures::path("cover.jpg")) + QByteArray(96 * 1024, '\x5a');
}

} // namespace

class SaveOutOfRoomTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void growing_save_keeps_the_old_file_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("full_disk"); // else a file-size limit
        QTest::addColumn<bool>("cover");     // else a long comment
        // upper_id3.wav ends with its tag, which is rewritten where it lies; tagged.wav has
        // an INFO list before the audio, so the whole file is written anew.
        for (const char* fixture :
             {"tagged.mp3", "tagged.wav", "upper_id3.wav", "tagged.flac", "aac.m4a"})
            for (const bool full_disk : {false, true})
                for (const bool cover : {false, true})
                    QTest::newRow(qPrintable(QString("%1 %2 %3")
                                                 .arg(fixture)
                                                 .arg(full_disk ? "full disk" : "size limit")
                                                 .arg(cover ? "large cover" : "long comment")))
                        << fixture << full_disk << cover;
    }
    void growing_save_keeps_the_old_file() {
#ifdef CORVANEL_HAS_ROOM_LIMITS
        QFETCH(QString, fixture);
        QFETCH(bool, full_disk);
        QFETCH(bool, cover);
        fixtures::Workspace ws;
        std::optional<out_of_room::FullDisk> disk;
        if (full_disk) {
            disk.emplace(256 * 1024);
            if (!disk->ok())
                QSKIP("mounting a small tmpfs needs root");
        }
        const QString folder = full_disk ? disk->path() : ws.root();
        const QString name = "song." + QFileInfo(fixture).suffix();
        const QString path = QDir(folder).filePath(name);
        QVERIFY(QFile::copy(fixtures::path(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = fixtures::read(path);
        const QString old_comment = AudioFile(path).get_tag("comment");

        AudioFile f(path);
        if (cover)
            f.set_cover_art_data(large_cover(), true);
        else
            f.set_tag("comment", QString(64 * 1024, QLatin1Char('c')));
        QString error;
        if (full_disk) {
            disk->fill();
            error = save_error(f);
        } else {
            out_of_room::FileSizeLimit limit(before.size());
            QVERIFY(limit.ok());
            error = save_error(f);
        }

        QCOMPARE(fixtures::read(path), before);
        QVERIFY2(!error.isEmpty(), "a save that could not write reported success");
        const char* reason = std::strerror(full_disk ? ENOSPC : EFBIG);
        QVERIFY2(error.contains(QString::fromLocal8Bit(reason)), qPrintable(error));
        QStringList expected{name};
        if (full_disk)
            expected << "filler";
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        QCOMPARE(AudioFile(path).get_tag("comment"), old_comment);
#else
        QSKIP("needs Linux file-size limits and tmpfs");
#endif
    }
};

QTEST_GUILESS_MAIN(SaveOutOfRoomTest)
#include "test_save_out_of_room.moc"
