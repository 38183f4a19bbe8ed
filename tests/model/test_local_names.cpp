// Names that are not valid UTF-8: recognised from their bytes wherever they come in, kept
// apart from the file whose name their decoded text spells, and refused with the reason.

#include "model/audio_file.h"
#include "model/audio_paths.h"
#include "model/local_names.h"
#include "model/parallel_loader.h"

#include "fixtures.h"
#include "raw_names.h"

#include <QUrl>
#include <QtTest>

using raw_names::BAD;
using raw_names::LOOKALIKE;

namespace {

// A folder holding bad\xff.flac beside bad\uFFFD.flac, and a folder whose own name is bad
// beside its lookalike, each with one audio file.
struct Lookalikes {
    fixtures::Workspace ws;
    raw_names::Cleanup cleanup{ws.root()};
    QByteArray root = raw_names::bytes(ws.root()) + '/';
    QByteArray bad = root + BAD + ".flac";
    QByteArray lookalike = root + LOOKALIKE + ".flac";
    QByteArray bad_inner = root + BAD + "/x.mp3";
    QByteArray lookalike_inner = root + LOOKALIKE + "/x.mp3";

    Lookalikes() {
        raw_names::write(bad, fixtures::read(fixtures::path("tagged.flac")));
        raw_names::write(lookalike, fixtures::read(fixtures::path("untagged.flac")));
        raw_names::make_folder(root + BAD);
        raw_names::make_folder(root + LOOKALIKE);
        raw_names::write(bad_inner, fixtures::read(fixtures::path("tagged.mp3")));
        raw_names::write(lookalike_inner, fixtures::read(fixtures::path("untagged.mp3")));
    }
    QString text(const QByteArray& path) const { return QFile::decodeName(path); }
};

QList<QByteArray> bytes_of(const QStringList& paths) {
    QList<QByteArray> out;
    for (const QString& p : paths)
        out << local_path_bytes(p);
    return out;
}

} // namespace

class TestLocalNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names_from_bytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ascii") << QByteArray("/music/a.mp3") << false;
        QTest::newRow("accented") << QByteArray("/music/caf\xc3\xa9.mp3") << false;
        QTest::newRow("a real U+FFFD") << QByteArray("/music/" + LOOKALIKE + ".mp3") << false;
        QTest::newRow("byte 0xFF") << QByteArray("/music/" + BAD + ".mp3") << true;
        QTest::newRow("Latin-1 name") << QByteArray("/music/caf\xe9.mp3") << true;
        QTest::newRow("overlong slash") << QByteArray("/music/a\xc0\xaf.mp3") << true;
        QTest::newRow("encoded surrogate") << QByteArray("/music/a\xed\xa0\x80.mp3") << true;
        QTest::newRow("cut sequence") << QByteArray("/music/a\xe2\x82.mp3") << true;
        QTest::newRow("bad folder") << QByteArray("/mu\xffsic/a.mp3") << true;
    }
    void names_from_bytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        const QString path = path_from_local_bytes(bytes);
        QCOMPARE(is_refused_path(path), refused);
        // Its own bytes stay with it either way, and it reads as the system's decoding.
        QCOMPARE(local_path_bytes(path), bytes);
        QCOMPARE(shown_path(path), QFile::decodeName(bytes));
    }

    void folder_walk_keeps_lookalikes_apart() {
        Lookalikes l;
        const QStringList found = audio_files_in_folder(l.ws.root());
        QCOMPARE(found.size(), 4);
        // Every path names its own file: none is the text of another's name.
        const QList<QByteArray> spelled = bytes_of(found);
        QCOMPARE(QSet<QByteArray>(spelled.begin(), spelled.end()),
                 QSet<QByteArray>({l.bad, l.lookalike, l.bad_inner, l.lookalike_inner}));
        for (const QString& path : found)
            QCOMPARE(is_refused_path(path), local_path_bytes(path).contains(BAD));
        QVERIFY(found.contains(l.text(l.lookalike)));
        QVERIFY(found.contains(l.text(l.lookalike_inner)));
    }

    void command_line_arguments_by_their_bytes() {
        Lookalikes l;
        const QStringList got = audio_files_from_arguments(
            {path_from_local_bytes(l.bad), path_from_local_bytes(l.root + BAD),
             path_from_local_bytes(l.root + BAD + ".txt"), path_from_local_bytes(l.lookalike)});
        QCOMPARE(bytes_of(got), QList<QByteArray>({l.bad, l.bad_inner, l.lookalike}));
        QVERIFY(is_refused_path(got[0]) && is_refused_path(got[1]));
        QCOMPARE(got[2], l.text(l.lookalike));
    }

    // A file dialog hands over decoded text; when the folder holds a bad name that reads the
    // same, the text may stand for either file and is refused.
    void dialog_text_with_a_lookalike() {
        Lookalikes l;
        const QString both = path_from_decoded_text(l.text(l.lookalike));
        QVERIFY(is_refused_path(both));
        QCOMPARE(local_path_bytes(both), l.bad);
        QVERIFY(is_refused_path(path_from_decoded_text(l.text(l.lookalike_inner))));
        // No bad name beside it: the text is the file's own name.
        raw_names::make_folder(l.root + "only" + LOOKALIKE);
        const QByteArray alone = l.root + "only" + LOOKALIKE + "/" + LOOKALIKE + ".mp3";
        raw_names::write(alone, "x");
        QCOMPARE(path_from_decoded_text(l.text(alone)), l.text(alone));
        // Only the bad name there: its text names nothing, and is refused, not missing.
        const QByteArray solo = l.root + "solo\xff.mp3";
        raw_names::write(solo, "x");
        const QString solo_text = path_from_decoded_text(l.text(solo));
        QVERIFY(is_refused_path(solo_text));
        QCOMPARE(local_path_bytes(solo_text), solo);
    }

    void file_url_by_its_escapes() {
        Lookalikes l;
        const QByteArray escaped = l.root.toPercentEncoding("/");
        const QString bad =
            path_from_file_url(QUrl::fromEncoded("file://" + escaped + "bad%FF.flac"));
        QVERIFY(is_refused_path(bad));
        QCOMPARE(local_path_bytes(bad), l.bad);
        QCOMPARE(path_from_file_url(QUrl::fromLocalFile(l.text(l.lookalike))), l.text(l.lookalike));
        QCOMPARE(path_kind(bad), PathKind::File);
    }

    void opening_is_refused_with_the_reason() {
        Lookalikes l;
        const QString bad = path_from_local_bytes(l.bad);
        const QString expected = QString("Failed to load %1.flac: the file name is not valid UTF-8")
                                     .arg(QFile::decodeName(BAD));
        try {
            AudioFile file(bad);
            QFAIL("a refused path was opened");
        } catch (const AudioFileError& e) {
            QCOMPARE(e.text, expected);
        }
        // The loader of the window looks it up by its bytes and reports it, not as missing.
        ParallelLoader::Options screened;
        screened.screen = true;
        const LoadResult result = ParallelLoader::load_one(bad, screened);
        QCOMPARE(int(result.outcome), int(LoadResult::Outcome::Failed));
        QCOMPARE(result.error, expected);
        QCOMPARE(raw_names::read(l.lookalike), fixtures::read(fixtures::path("untagged.flac")));
    }
};

QTEST_GUILESS_MAIN(TestLocalNames)
#include "test_local_names.moc"
