// How a save reaches the disk: in place when the new tags fit in the room the file has
// (same inode, only bytes of the tag region differ), through a new file when the audio has
// to move (and then with room left, so the next edit is in place), and in every case with
// the audio payload byte for byte as it was and the file's identity kept.

#include "audio_layout.h"
#include "file_probe.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <sys/stat.h>
#include <unistd.h>

using probe::chunk;
using probe::riff;

namespace {

struct OnDisk {
    QByteArray bytes;
    ino_t inode = 0;
    nlink_t links = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

OnDisk on_disk(const QString& path) {
    OnDisk d;
    d.bytes = fixtures::read(path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        d.inode = st.st_ino;
        d.links = st.st_nlink;
        d.mode = st.st_mode & 07777;
        d.uid = st.st_uid;
        d.gid = st.st_gid;
    }
    return d;
}

QString extension_of(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// The title as TagLib reads it on its own, apart from the model.
QString taglib_title(const QString& path) {
    TagLib::FileRef ref(QFile::encodeName(path).constData());
    if (ref.isNull() || !ref.tag())
        return QString("<unreadable>");
    return QString::fromStdWString(ref.tag()->title().toWString());
}

QStringList folder_entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

const QString LONG_TITLE =
    QStringLiteral("A title long enough that it cannot fit in the room the file had before, "
                   "so that the audio has to move: %1")
        .arg(QString(120, QChar('x')));

// tagged.flac with its padding block cut to `length` bytes.
QByteArray flac_with_padding(int length) {
    QByteArray f = fixtures::read(fixtures::path("tagged.flac"));
    for (int at = 4; at + 4 <= f.size();) {
        const quint8 h = quint8(f[at]);
        const int old = quint8(f[at + 1]) << 16 | quint8(f[at + 2]) << 8 | quint8(f[at + 3]);
        if ((h & 0x7F) == 1) {
            f.replace(at + 4, old, QByteArray(length, '\0'));
            f[at + 1] = char(length >> 16);
            f[at + 2] = char(length >> 8);
            f[at + 3] = char(length);
            return f;
        }
        at += 4 + old;
    }
    return f;
}

QByteArray wav_tag_before_data() {
    const QByteArray tagged = fixtures::read(fixtures::path("tagged.wav"));
    return riff(chunk("fmt ", probe::chunk_data(tagged, "fmt ")) +
                chunk("id3 ", probe::chunk_data(tagged, "id3 ")) +
                chunk("data", probe::chunk_data(tagged, "data")));
}

QByteArray wav_tag_after_data() {
    const QByteArray tagged = fixtures::read(fixtures::path("tagged.wav"));
    return riff(chunk("fmt ", probe::chunk_data(tagged, "fmt ")) +
                chunk("data", probe::chunk_data(tagged, "data")) +
                chunk("id3 ", probe::chunk_data(tagged, "id3 ")));
}

// Makes a folder refuse new files, even to root (through the immutable flag); false when
// that cannot be done here.
bool lock_folder(const QString& dir) {
    if (::geteuid() != 0)
        return QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return QProcess::execute("chattr", {"+i", dir}) == 0;
}

void unlock_folder(const QString& dir) {
    if (::geteuid() == 0)
        QProcess::execute("chattr", {"-i", dir});
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A subject file in a workspace: a fixture, or given bytes under a fixture's extension.
QString make_subject(fixtures::Workspace& ws, const QString& fixture, const QByteArray& content) {
    const QString path = ws.copy(fixture, "subject." + extension_of(fixture));
    if (!content.isEmpty())
        fixtures::write(path, content);
    return path;
}

void add_rows() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("content"); // replaces the fixture's bytes when given
    QTest::addColumn<QString>("first_title");
    QTest::addColumn<bool>("first_in_place");
    const QString longer = LONG_TITLE;
    QTest::newRow("mp3, tag without room") << "tagged.mp3" << QByteArray() << longer << false;
    QTest::newRow("mp3, tag that fits") << "tagged.mp3" << QByteArray() << "Short" << true;
    QTest::newRow("mp3, ID3v2.4") << "tagged_v24.mp3" << QByteArray() << longer << false;
    QTest::newRow("mp3, no tag") << "untagged.mp3" << QByteArray() << longer << false;
    QTest::newRow("mp3, ID3v1 at the end") << "id3v1.mp3" << QByteArray() << longer << false;
    QTest::newRow("flac, padding above TagLib's limit")
        << "tagged.flac" << QByteArray() << longer << true;
    QTest::newRow("flac, little padding")
        << "tagged.flac" << flac_with_padding(40) << longer << false;
    QTest::newRow("flac, empty padding block")
        << "untagged.flac" << flac_with_padding(0) << longer << false;
    // With the index at the very end, the item list is the last thing in the file: it grows
    // by appending, and only the sizes of its parent atoms change before it (close enough in
    // this small file to be one write).
    QTest::newRow("m4a, index after the audio, no free atom")
        << "aac.m4a" << QByteArray() << longer << true;
    QTest::newRow("m4a, items that shrink") << "aac.m4a" << QByteArray() << "S" << true;
    QTest::newRow("m4a, index first") << "faststart.m4a" << QByteArray() << longer << false;
    QTest::newRow("m4a, alac") << "alac.m4a" << QByteArray() << longer << true;
    QTest::newRow("m4a, no tags") << "untagged.m4a" << QByteArray() << longer << true;
    // A tag chunk that ends the file cannot grow with one write (the RIFF size stands at
    // the start): the first growth goes through a new file, which leaves room.
    QTest::newRow("wav, tag after the data")
        << "untagged.wav" << wav_tag_after_data() << longer << false;
    QTest::newRow("wav, tag before the data, fits")
        << "untagged.wav" << wav_tag_before_data() << "S" << true;
    QTest::newRow("wav, tag before the data, too small")
        << "untagged.wav" << wav_tag_before_data() << longer << false;
    QTest::newRow("wav, INFO list before the data")
        << "tagged.wav" << QByteArray() << longer << false;
}

} // namespace

class TestSaveInPlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void first_and_next_edit_data() { add_rows(); }
    void first_and_next_edit() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, content);
        QFETCH(QString, first_title);
        QFETCH(bool, first_in_place);
        fixtures::Workspace ws;
        const QString path = make_subject(ws, fixture, content);
        const QString ext = extension_of(path);
        const OnDisk before = on_disk(path);
        const QString artist = AudioFile(path).get_tag("artist");

        AudioFile f(path);
        f.set_tag("title", first_title);
        f.save(3);
        const OnDisk first = on_disk(path);
        QCOMPARE(layout::audio(first.bytes, ext), layout::audio(before.bytes, ext));
        QCOMPARE(first.inode == before.inode, first_in_place);
        if (first_in_place) {
            QCOMPARE(layout::changes_outside(before.bytes, first.bytes,
                                             layout::tag_regions(first.bytes, ext)),
                     std::vector<int>());
        }
        QCOMPARE(folder_entries(ws.root()), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(AudioFile(path).get_tag("title"), first_title);
        QCOMPARE(AudioFile(path).get_tag("artist"), artist);
        QCOMPARE(taglib_title(path), first_title);

        // Whatever the first edit did, the next one finds room and touches only the tags.
        f.set_tag("title", "Next");
        f.set_tag("album", "Album 2");
        f.save(3);
        const OnDisk next = on_disk(path);
        QCOMPARE(next.inode, first.inode);
        QCOMPARE(next.bytes.size(), first.bytes.size());
        const std::vector<layout::Range> tags = layout::tag_regions(next.bytes, ext);
        QCOMPARE(layout::changes_outside(first.bytes, next.bytes, tags), std::vector<int>());
        QCOMPARE(layout::audio(next.bytes, ext), layout::audio(before.bytes, ext));
        QCOMPARE(folder_entries(ws.root()), QStringList{QFileInfo(path).fileName()});
        AudioFile again(path);
        QCOMPARE(again.get_tag("title"), QString("Next"));
        QCOMPARE(again.get_tag("album"), QString("Album 2"));
        QCOMPARE(again.get_tag("artist"), artist);
        QCOMPARE(taglib_title(path), QString("Next"));
    }

    // When the audio moves anyway, the new layout leaves room: a padding block, ID3v2
    // padding, a "free" atom after the item list.
    void room_left_after_a_move_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("mp3") << "tagged.mp3" << QByteArray();
        QTest::newRow("flac") << "tagged.flac" << flac_with_padding(40);
        QTest::newRow("m4a, index first") << "faststart.m4a" << QByteArray();
    }
    void room_left_after_a_move() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, content);
        fixtures::Workspace ws;
        const QString path = make_subject(ws, fixture, content);
        const QString ext = extension_of(path);
        const bool moov_first = layout::mp4_moov_first(fixtures::read(path));
        AudioFile f(path);
        f.set_tag("title", LONG_TITLE);
        f.save(4);
        const QByteArray after = fixtures::read(path);
        if (ext == "mp3") {
            const int size = layout::id3_size(after);
            QVERIFY(after.mid(size - 4096, 4096) == QByteArray(4096, '\0'));
        } else if (ext == "flac") {
            QVERIFY(layout::flac_block(after, 1).size() >= 4096);
        } else {
            const layout::Range moov = layout::mp4_atom(after, "moov");
            const QByteArray inside = after.mid(moov.from, moov.to - moov.from);
            const int ilst = inside.indexOf("ilst");
            QVERIFY(ilst > 0);
            const int free = ilst - 4 + probe::big_endian32(inside, ilst - 4);
            QCOMPARE(inside.mid(free + 4, 4), QByteArray("free"));
            QVERIFY(probe::big_endian32(inside, free) >= 4096);
            QCOMPARE(layout::mp4_moov_first(after), moov_first);
        }
    }

    // A new cover is the biggest change a save makes: wherever it lands, the audio stays as it
    // was, and a title edit after it fits in place.
    void cover_then_title_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("mp3") << "tagged.mp3" << QByteArray();
        QTest::newRow("flac") << "tagged.flac" << QByteArray();
        QTest::newRow("m4a, index after the audio") << "aac.m4a" << QByteArray();
        QTest::newRow("m4a, index first") << "faststart.m4a" << QByteArray();
        QTest::newRow("wav, tag before the data") << "untagged.wav" << wav_tag_before_data();
    }
    void cover_then_title() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, content);
        fixtures::Workspace ws;
        const QString path = make_subject(ws, fixture, content);
        const QString ext = extension_of(path);
        const OnDisk before = on_disk(path);
        const QByteArray cover = fixtures::read(fixtures::path("cover.png"));
        AudioFile f(path);
        f.set_cover_art_data(cover, false);
        f.save(3);
        const OnDisk covered = on_disk(path);
        QCOMPARE(layout::audio(covered.bytes, ext), layout::audio(before.bytes, ext));
        QCOMPARE(AudioFile(path).get_cover_art_data().value_or(QByteArray()), cover);

        f.set_tag("title", "After the cover");
        f.save(3);
        const OnDisk titled = on_disk(path);
        QCOMPARE(titled.inode, covered.inode);
        QCOMPARE(titled.bytes.size(), covered.bytes.size());
        QCOMPARE(layout::changes_outside(covered.bytes, titled.bytes,
                                         layout::tag_regions(titled.bytes, ext)),
                 std::vector<int>());
        AudioFile again(path);
        QCOMPARE(again.get_tag("title"), QString("After the cover"));
        QCOMPARE(again.get_cover_art_data().value_or(QByteArray()), cover);
        QCOMPARE(folder_entries(ws.root()), QStringList{QFileInfo(path).fileName()});
    }

    // Hard links stay linked, and mode, owner and group stay, whichever way the file is
    // written; both names see the new tags.
    void identity_kept_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("linked");
        for (bool linked : {false, true}) {
            const char* how = linked ? "two links" : "one link";
            QTest::addRow("mp3, rewritten, %s", how)
                << "tagged.mp3" << QByteArray() << LONG_TITLE << linked;
            QTest::addRow("mp3, in place, %s", how)
                << "tagged.mp3" << QByteArray() << "S" << linked;
            QTest::addRow("flac, rewritten, %s", how)
                << "tagged.flac" << flac_with_padding(40) << LONG_TITLE << linked;
            QTest::addRow("m4a, rewritten, %s", how)
                << "faststart.m4a" << QByteArray() << LONG_TITLE << linked;
            QTest::addRow("wav, rewritten, %s", how)
                << "untagged.wav" << wav_tag_before_data() << LONG_TITLE << linked;
        }
    }
    void identity_kept() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(bool, linked);
        fixtures::Workspace ws;
        const QString path = make_subject(ws, fixture, content);
        const QString ext = extension_of(path);
        const QString other = ws.file("other name." + ext);
        if (linked)
            QVERIFY(::link(QFile::encodeName(path).constData(),
                           QFile::encodeName(other).constData()) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        const bool root = ::geteuid() == 0;
        if (root)
            QVERIFY(::chown(QFile::encodeName(path).constData(), 4321, 4322) == 0);
        const OnDisk before = on_disk(path);

        AudioFile f(path);
        f.set_tag("title", title);
        f.save(3);
        const OnDisk after = on_disk(path);
        QCOMPARE(after.mode, mode_t(0640));
        if (root) {
            QCOMPARE(after.uid, uid_t(4321));
            QCOMPARE(after.gid, gid_t(4322));
        }
        QCOMPARE(layout::audio(after.bytes, ext), layout::audio(before.bytes, ext));
        QCOMPARE(AudioFile(path).get_tag("title"), title);
        if (linked) {
            QCOMPARE(after.inode, before.inode);
            QCOMPARE(after.links, nlink_t(2));
            QCOMPARE(on_disk(other).bytes, after.bytes);
            QCOMPARE(AudioFile(other).get_tag("title"), title);
        }
        QStringList expected{QFileInfo(path).fileName()};
        if (linked)
            expected << QFileInfo(other).fileName();
        expected.sort();
        QCOMPARE(folder_entries(ws.root()), expected);
    }

    // Stripping INFO lists through one name of a hard-linked WAV: the other name sees it.
    void strip_info_keeps_links() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.wav", "seeding.wav");
        const QString other = ws.file("library.wav");
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) ==
                0);
        const OnDisk before = on_disk(path);
        AudioFile f(path);
        QVERIFY(f.has_riff_info());
        QCOMPARE(f.strip_riff_info(), RiffStripResult::Stripped);
        const OnDisk after = on_disk(other);
        QCOMPARE(after.inode, before.inode);
        QCOMPARE(after.links, nlink_t(2));
        QVERIFY(!AudioFile(other).has_riff_info());
        QVERIFY(!probe::chunk_ids(after.bytes).contains("LIST/INFO"));
        QCOMPARE(probe::chunk_data(after.bytes, "data"), probe::chunk_data(before.bytes, "data"));
        QCOMPARE(AudioFile(other).get_tag("title"), QString("Fixture Title"));
        QCOMPARE(folder_entries(ws.root()), (QStringList{"library.wav", "seeding.wav"}));
    }

    // In a folder that takes no new files an edit that fits is still written in place; one
    // that would move the audio fails with a reason and leaves the file as it was.
    void folder_without_room_for_a_new_file_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("mp3 that fits") << "tagged.mp3" << QByteArray() << "S" << true;
        QTest::newRow("mp3 that must move") << "tagged.mp3" << QByteArray() << LONG_TITLE << false;
        QTest::newRow("flac that fits") << "tagged.flac" << QByteArray() << LONG_TITLE << true;
        QTest::newRow("flac that must move")
            << "tagged.flac" << flac_with_padding(40) << LONG_TITLE << false;
        QTest::newRow("m4a that must move")
            << "faststart.m4a" << QByteArray() << LONG_TITLE << false;
        QTest::newRow("wav that must move")
            << "untagged.wav" << wav_tag_before_data() << LONG_TITLE << false;
    }
    void folder_without_room_for_a_new_file() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(bool, succeeds);
        fixtures::Workspace ws;
        const QString dir = ws.file("locked");
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + "/subject." + extension_of(fixture);
        QVERIFY(QFile::copy(fixtures::path(fixture), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!content.isEmpty())
            fixtures::write(path, content);
        const OnDisk before = on_disk(path);
        AudioFile f(path);
        if (!lock_folder(dir))
            QSKIP("cannot make a folder refuse new files here");
        f.set_tag("title", title);
        QString error;
        try {
            f.save(3);
        } catch (const AudioFileError& e) {
            error = e.text;
        }
        const OnDisk after = on_disk(path);
        const QStringList entries = folder_entries(dir);
        unlock_folder(dir);
        QCOMPARE(entries, QStringList{QFileInfo(path).fileName()});
        QCOMPARE(after.inode, before.inode);
        if (succeeds) {
            QCOMPARE(error, QString());
            QCOMPARE(AudioFile(path).get_tag("title"), title);
        } else {
            QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
            QCOMPARE(after.bytes, before.bytes);
            QVERIFY(f.has_unsaved_changes());
        }
    }
};

QTEST_MAIN(TestSaveInPlace)
#include "test_save_in_place.moc"
