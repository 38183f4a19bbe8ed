// Which renames the preview allows: changed names, duplicates ignoring case, names taken on
// disk, and the platform's idea of the same path.

#include "tools/rename_preview.h"

#include <QSet>
#include <QtTest>

using Candidates = std::vector<RenameCandidate>;
using Statuses = QStringList;
// Lets QTest::addColumn and QFETCH carry a vector of candidates through QVariant. Statuses needs
// no such line, since it is a QStringList, which Qt already knows.
Q_DECLARE_METATYPE(Candidates)

namespace {

// One flag drives both callbacks, so the fake disk's lookup and its path comparison agree. The
// lambdas capture by value because the view is used after this function's parameters are gone.
PathView disk_with(const QSet<QString>& existing, bool windows_like = false) {
    PathView view;
    view.exists = [existing, windows_like](const QString& path) {
        if (!windows_like)
            return existing.contains(path);
        // A QSet lookup is exact, so ignoring case takes a scan: asking for "/m/song.mp3" finds
        // "/m/song.MP3".
        for (const QString& e : existing)
            if (e.compare(path, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    view.normalize = [windows_like](const QString& path) {
        return windows_like ? path.toLower() : path;
    };
    return view;
}

RenameCandidate in(const QString& folder, const QString& current, const QString& next) {
    return {folder + "/" + current, current, next};
}

QStringList words(const std::vector<RenameStatus>& statuses) {
    QStringList out;
    for (RenameStatus s : statuses)
        out << rename_status_word(s);
    return out;
}

} // namespace

class TestRenamePreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statuses_data() {
        QTest::addColumn<Candidates>("candidates");
        QTest::addColumn<QStringList>("on_disk");
        QTest::addColumn<bool>("windows_like");
        QTest::addColumn<Statuses>("expected");

        // b.mp3 is on disk under its own target name, yet it counts as unchanged and not as a
        // conflict; the empty new name is invalid.
        QTest::newRow("plain") << Candidates{in("/m", "a.mp3", "01 A.mp3"),
                                             in("/m", "b.mp3", "b.mp3"), in("/m", "c.mp3", "")}
                               << QStringList{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"} << false
                               << Statuses{"rename", "unchanged", "invalid"};
        // With nothing on disk, the conflicts can come only from the two new names, although /m
        // and /n are different folders.
        QTest::newRow("duplicates ignore case, across folders")
            << Candidates{in("/m", "a.mp3", "Song.mp3"), in("/n", "b.mp3", "SONG.mp3"),
                          in("/m", "c.mp3", "Other.mp3")}
            << QStringList{} << false << Statuses{"conflict", "conflict", "rename"};
        // The file that keeps its name does not claim it, so b.mp3 may still become Song.mp3.
        QTest::newRow("unchanged names are no duplicates")
            << Candidates{in("/m", "Song.mp3", "Song.mp3"), in("/n", "b.mp3", "Song.mp3")}
            << QStringList{} << false << Statuses{"unchanged", "rename"};
        QTest::newRow("name taken by a folder")
            << Candidates{in("/m", "a.mp3", "Taken.mp3")} << QStringList{"/m/Taken.mp3"} << false
            << Statuses{"conflict"};
        // The two targets differ from each other, but each is the other file's current path and is
        // still taken when the preview is made.
        QTest::newRow("swap is refused")
            << Candidates{in("/m", "a.mp3", "b.mp3"), in("/m", "b.mp3", "a.mp3")}
            << QStringList{"/m/a.mp3", "/m/b.mp3"} << false << Statuses{"conflict", "conflict"};
        // The lookup reports the target as taken, because it finds the file itself. Both paths
        // normalize to "/m/song.mp3", which tells this apart from a real conflict.
        QTest::newRow("case-only change, windows")
            << Candidates{in("/m", "song.MP3", "song.mp3")} << QStringList{"/m/song.MP3"} << true
            << Statuses{"rename"};
        QTest::newRow("case-only change onto another file, exact system")
            << Candidates{in("/m", "song.MP3", "song.mp3")}
            << QStringList{"/m/song.MP3", "/m/song.mp3"} << false << Statuses{"conflict"};
        // On an exact system "/m/Song.mp3" is not in the set, so the target is free.
        QTest::newRow("upper-case extension renamed")
            << Candidates{in("/m", "Song.MP3", "Song.mp3")} << QStringList{"/m/Song.MP3"} << false
            << Statuses{"rename"};
    }
    void statuses() {
        QFETCH(Candidates, candidates);
        QFETCH(QStringList, on_disk);
        QFETCH(bool, windows_like);
        QFETCH(Statuses, expected);
        const QSet<QString> existing(on_disk.begin(), on_disk.end());
        const auto result = rename_statuses(candidates, disk_with(existing, windows_like));
        QCOMPARE(words(result), expected);
        // The expected number comes from the same row, so a row without conflicts also checks for
        // a count of 0.
        QCOMPARE(count_status(result, RenameStatus::Conflict), expected.count("conflict"));
    }

    void target_paths() {
        QCOMPARE(rename_target_path("/a/b/c.mp3", "d.mp3"), QString("/a/b/d.mp3"));
        // A bare name stays bare, with no folder put in front; the next check keeps the root's
        // slash.
        QCOMPARE(rename_target_path("c.mp3", "d.mp3"), QString("d.mp3"));
        QCOMPARE(rename_target_path("/c.mp3", "d.mp3"), QString("/d.mp3"));
    }
};

QTEST_APPLESS_MAIN(TestRenamePreview)
#include "test_rename_preview.moc"
