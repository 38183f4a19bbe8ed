// A file opened through a symbolic link is written where the link leads: whether the save
// fits in place or goes through a new file, the link stays a link with the same target
// text, the real file takes the change (read back by mutagen, apart from the model), and
// nothing new is left in either folder.

#include "external_readers.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QDir>
#include <QJsonArray>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Op { Fits, Outgrows, Cover, Strip, StripRiff };

enum class Link { Plain, Chain, RelativeElsewhere };

struct Layout {
    QString real;   // the file itself
    QString opened; // the name the program is given
    QStringList links;
    QStringList folders;
};

bool is_symlink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray link_text(const QString& path) {
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, int(n));
}

void make_link(const QString& target_text, const QString& at) {
    QVERIFY2(::symlink(QFile::encodeName(target_text).constData(),
                       QFile::encodeName(at).constData()) == 0,
             qPrintable(at));
}

// music/real.EXT, and the name the program opens: a link beside it, a link to a link, or a
// relative link in another folder.
Layout lay_out(fixtures::Workspace& ws, const QString& fixture, Link kind) {
    const QString ext = QFileInfo(fixture).suffix();
    QDir(ws.root()).mkpath("music");
    QDir(ws.root()).mkpath("lists/sub");
    Layout l;
    l.real = ws.copy(fixture, "music/real." + ext);
    l.folders = QStringList{ws.file("music"), ws.file("lists/sub")};
    switch (kind) {
    case Link::Plain:
        l.opened = ws.file("music/link." + ext);
        make_link(l.real, l.opened);
        l.links = QStringList{l.opened};
        break;
    case Link::Chain:
        make_link("real." + ext, ws.file("music/first." + ext));
        l.opened = ws.file("lists/sub/second." + ext);
        make_link(ws.file("music/first." + ext), l.opened);
        l.links = QStringList{ws.file("music/first." + ext), l.opened};
        break;
    case Link::RelativeElsewhere:
        l.opened = ws.file("lists/sub/song." + ext);
        make_link("../../music/real." + ext, l.opened);
        l.links = QStringList{l.opened};
        break;
    }
    return l;
}

QString mutagen_value(const QJsonObject& read, const QStringList& keys) {
    const QJsonObject tags = read.value("tags").toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        for (const QString& k : keys)
            if (it.key().compare(k, Qt::CaseInsensitive) == 0 ||
                it.key().startsWith(k + ":", Qt::CaseInsensitive))
                return it.value().toArray().first().toString();
    return QString();
}

QString mutagen_title(const QJsonObject& read) {
    return mutagen_value(read, {"TIT2", "title", QString::fromUtf8("\xc2\xa9nam")});
}

QString mutagen_comment(const QJsonObject& read) {
    return mutagen_value(read, {"COMM", "comment",
                                QString::fromUtf8("\xc2\xa9"
                                                  "cmt")});
}

} // namespace

class TestSaveThroughLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void content_goes_to_the_real_file_data();
    void content_goes_to_the_real_file();
    void dangling_link_is_a_clear_error();
};

void TestSaveThroughLinks::content_goes_to_the_real_file_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("link");
    const struct {
        const char* name;
        Link kind;
    } links[] = {{"link", Link::Plain},
                 {"chain of links", Link::Chain},
                 {"relative link elsewhere", Link::RelativeElsewhere}};
    const struct {
        const char* name;
        Op op;
    } ops[] = {{"fits in place", Op::Fits},
               {"outgrows its room", Op::Outgrows},
               {"new cover", Op::Cover},
               {"strip", Op::Strip}};
    // Fixtures whose audio has to move when the tag grows (the moov atom of faststart.m4a
    // stands before its audio).
    for (const char* fixture : {"tagged.mp3", "tagged.flac", "faststart.m4a", "tagged.wav"})
        for (const auto& o : ops)
            for (const auto& l : links)
                QTest::addRow("%s, %s, %s", fixture, o.name, l.name)
                    << QString(fixture) << int(o.op) << int(l.kind);
    for (const auto& l : links)
        QTest::addRow("info.wav, strip-riff, %s", l.name)
            << QString("info.wav") << int(Op::StripRiff) << int(l.kind);
}

void TestSaveThroughLinks::content_goes_to_the_real_file() {
    QFETCH(QString, fixture);
    QFETCH(int, op);
    QFETCH(int, link);
    fixtures::Workspace ws;
    const Layout l = lay_out(ws, fixture, Link(link));
    if (QTest::currentTestFailed())
        return;
    if (Op(op) == Op::Fits) { // a first save leaves room behind the tag, so the next fits
        AudioFile first(l.real);
        first.set_tag("title", QString(200, QLatin1Char('b')));
        first.save();
    }
    QMap<QString, QByteArray> link_texts;
    for (const QString& name : l.links)
        link_texts[name] = link_text(name);
    const ino_t inode_before = inode_of(l.real);
    const QByteArray bytes_before = fixtures::read(l.real);
    const QString big_comment(20000, QLatin1Char('c'));

    AudioFile f(l.opened);
    switch (Op(op)) {
    case Op::Fits:
        f.set_tag("title", "Through the link");
        f.save();
        break;
    case Op::Outgrows:
        f.set_tag("title", "Through the link");
        f.set_tag("comment", big_comment);
        f.save();
        break;
    case Op::Cover:
        f.set_cover_art_data(
            fixtures::read(fixtures::path("cover.jpg")) + QByteArray(30000, '\x5a'), true);
        f.save();
        break;
    case Op::Strip:
        for (const char* key : {"title", "artist", "album", "albumartist", "date", "genre",
                                "tracknumber", "discnumber", "composer", "comment"})
            f.set_tag(key, QString());
        f.set_cover_art_data(std::nullopt);
        f.save();
        break;
    case Op::StripRiff: {
        QVERIFY(f.has_riff_info());
        QString error;
        f.strip_riff_info(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        break;
    }
    }

    for (const QString& name : l.links) {
        QVERIFY2(is_symlink(name), qPrintable(name + " is no longer a link"));
        QCOMPARE(link_text(name), link_texts[name]);
    }
    QVERIFY2(fixtures::read(l.real) != bytes_before, "the real file kept its old content");
    const QJsonObject read = external::mutagen_read(l.real);
    QVERIFY2(read.value("error").toString().isEmpty(), qPrintable(read.value("error").toString()));
    switch (Op(op)) {
    case Op::Fits:
        QCOMPARE(mutagen_title(read), QString("Through the link"));
        QCOMPARE(inode_of(l.real), inode_before); // written in place, the case that always worked
        break;
    case Op::Outgrows:
        QCOMPARE(mutagen_title(read), QString("Through the link"));
        QCOMPARE(mutagen_comment(read), big_comment);
        QVERIFY(inode_of(l.real) != inode_before); // through a new file, the case that broke
        break;
    case Op::Cover:
        QCOMPARE(read.value("pictures").toInt(), 1);
        QVERIFY(inode_of(l.real) != inode_before);
        break;
    case Op::Strip:
        QCOMPARE(mutagen_title(read), QString());
        QCOMPARE(read.value("pictures").toInt(), 0);
        break;
    case Op::StripRiff:
        QVERIFY(!AudioFile(l.real).has_riff_info());
        break;
    }
    // Nothing was put beside the link, nor left beside the real file.
    QStringList expected = l.links;
    expected << l.real;
    for (const QString& folder : l.folders)
        for (const QString& name :
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QVERIFY2(expected.contains(QDir(folder).filePath(name)),
                     qPrintable("left behind: " + QDir(folder).filePath(name)));
}

// A link whose file went away after loading: the save says so and creates nothing, neither a
// file where the link points nor one beside the link.
void TestSaveThroughLinks::dangling_link_is_a_clear_error() {
    fixtures::Workspace ws;
    const Layout l = lay_out(ws, "tagged.mp3", Link::RelativeElsewhere);
    AudioFile f(l.opened);
    const QString moved = ws.file("moved.mp3");
    QVERIFY(QFile::rename(l.real, moved));
    const QByteArray kept = fixtures::read(moved);
    f.set_tag("title", "Nowhere");
    QString error;
    try {
        f.save();
    } catch (const AudioFileError& e) {
        error = e.text;
    }
    QVERIFY2(error.contains(l.opened), qPrintable(error));
    QVERIFY(is_symlink(l.opened));
    QVERIFY(!QFileInfo::exists(l.real));
    QCOMPARE(fixtures::read(moved), kept);
    QCOMPARE(QDir(ws.file("lists/sub")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"song.mp3"});
    QCOMPARE(QDir(ws.file("music")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{});
    // And loading it again says what is wrong rather than crashing.
    try {
        AudioFile again(l.opened);
        QFAIL("a link to nothing loaded");
    } catch (const AudioFileError& e) {
        QVERIFY2(e.text.contains("song.mp3"), qPrintable(e.text));
    }
}

QTEST_MAIN(TestSaveThroughLinks)
#include "test_save_through_links.moc"
