// The rename loop: files move within their folder in request order, the objects follow, and
// every refusal or failure leaves the file where and as it was.

#include "edit/rename_apply.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

enum class Trouble { TargetAppeared, FileDeleted, RereadFails, ReadOnlyFolder };

} // namespace
Q_DECLARE_METATYPE(Trouble)

class RenameApplyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void renames_in_order_and_reads_again() {
        fixtures::Workspace ws;
        auto a = std::make_unique<AudioFile>(ws.copy("tagged.mp3", "a.mp3"));
        auto b = std::make_unique<AudioFile>(ws.copy("tagged.flac", "b.flac"));
        const QString title = a->get_tag("title");
        a->set_tag("title", "typed, not saved");

        const RenameResult result =
            apply_renames({{a.get(), "01 - First.mp3"}, {b.get(), "Second.flac"}});
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QCOMPARE(result.done_count(), 2);
        QCOMPARE(result.done[0].file, a.get());
        QCOMPARE(result.done[0].old_filepath, ws.file("a.mp3"));
        QCOMPARE(result.done[0].old_filename, QString("a.mp3"));
        QCOMPARE(result.done[1].old_filename, QString("b.flac"));
        QCOMPARE(a->filepath, ws.file("01 - First.mp3"));
        QCOMPARE(a->filename, QString("01 - First.mp3"));
        QVERIFY(QFile::exists(ws.file("01 - First.mp3")));
        QVERIFY(!QFile::exists(ws.file("a.mp3")));
        QVERIFY(QFile::exists(ws.file("Second.flac")));
        // Read again from the new path: what was only typed is gone.
        QCOMPARE(a->get_tag("title"), title);
        QVERIFY(!a->has_unsaved_changes());
    }

    void troubles_data() {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("moved");
        QTest::newRow("target appeared")
            << Trouble::TargetAppeared << "New.mp3: File already exists" << false;
        QTest::newRow("file deleted")
            << Trouble::FileDeleted << "a.mp3: No such file or directory" << false;
        QTest::newRow("re-read fails") << Trouble::RereadFails << "New.mp3: " << true;
        QTest::newRow("read-only folder")
            << Trouble::ReadOnlyFolder << "a.mp3: Permission denied" << false;
    }
    void troubles() {
        QFETCH(Trouble, trouble);
        QFETCH(QString, error);
        QFETCH(bool, moved);
        if (trouble == Trouble::ReadOnlyFolder && geteuid() == 0)
            QSKIP("root renames in read-only folders");
        fixtures::Workspace ws;
        QDir(ws.root()).mkdir("d");
        const QString folder = ws.root() + "/d";
        const QString old_path = folder + "/a.mp3";
        QFile::copy(fixtures::path("tagged.mp3"), old_path);
        QFile::setPermissions(old_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto file = std::make_unique<AudioFile>(old_path);
        auto other = std::make_unique<AudioFile>(ws.copy("tagged.wav", "other.wav"));
        const QByteArray taken_bytes = "someone else's file";
        switch (trouble) {
        case Trouble::TargetAppeared:
            fixtures::write(folder + "/New.mp3", taken_bytes);
            break;
        case Trouble::FileDeleted:
            QFile::remove(old_path);
            break;
        case Trouble::RereadFails:
            fixtures::write(old_path, fixtures::read(fixtures::path("not_audio.mp3")));
            break;
        case Trouble::ReadOnlyFolder:
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            break;
        }

        const RenameResult result =
            apply_renames({{file.get(), "New.mp3"}, {other.get(), "Other 2.wav"}});
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors[0].startsWith(error), qPrintable(result.errors[0]));
        // The other file is renamed all the same, and only it counts as done.
        QCOMPARE(result.done_count(), 1);
        QCOMPARE(result.done[0].file, other.get());
        QVERIFY(QFile::exists(ws.file("Other 2.wav")));
        if (moved) {
            QCOMPARE(file->filepath, folder + "/New.mp3");
            QCOMPARE(file->filename, QString("New.mp3"));
            QVERIFY(!QFile::exists(old_path));
        } else {
            QCOMPARE(file->filepath, old_path);
            QCOMPARE(file->filename, QString("a.mp3"));
        }
        if (trouble == Trouble::TargetAppeared) {
            QCOMPARE(fixtures::read(folder + "/New.mp3"), taken_bytes);
            QVERIFY(QFile::exists(old_path));
        }
    }

    // Even a name taken between the check and the rename is not overwritten.
    void rename_never_replaces() {
        fixtures::Workspace ws;
        fixtures::write(ws.file("a"), "A");
        fixtures::write(ws.file("b"), "B");
        QCOMPARE(rename_in_place(ws.file("a"), ws.file("b")).kind, RenameOutcome::Taken);
        QCOMPARE(fixtures::read(ws.file("a")), QByteArray("A"));
        QCOMPARE(fixtures::read(ws.file("b")), QByteArray("B"));
        const RenameOutcome gone = rename_in_place(ws.file("missing"), ws.file("d"));
        QCOMPARE(gone.kind, RenameOutcome::Failed);
        QCOMPARE(gone.error, QString("No such file or directory"));
        QCOMPARE(rename_in_place(ws.file("a"), ws.file("c")).kind, RenameOutcome::Done);
        QCOMPARE(fixtures::read(ws.file("c")), QByteArray("A"));
    }

    // Both views see anything standing at a path as taken, a broken link and a folder too;
    // the listing one answers from one look at each folder.
    void taken_paths() {
        fixtures::Workspace ws;
        QVERIFY(QFile::link(ws.file("nowhere"), ws.file("link.mp3")));
        fixtures::write(ws.file("file.mp3"), "x");
        QDir(ws.root()).mkdir("folder.mp3");
        const PathView listed = listed_path_view();
        for (const PathView& view : {disk_path_view(), listed}) {
            for (const char* taken : {"link.mp3", "file.mp3", "folder.mp3"})
                QVERIFY2(view.exists(ws.file(taken)), taken);
            QVERIFY(!view.exists(ws.file("free.mp3")));
            QVERIFY(!view.exists(ws.file("File.mp3")));
            QVERIFY(!view.exists(ws.root() + "/no such folder/file.mp3"));
        }
        // A snapshot: a name that appears later is news only to a new view.
        fixtures::write(ws.file("late.mp3"), "x");
        QVERIFY(!listed.exists(ws.file("late.mp3")));
        QVERIFY(listed_path_view().exists(ws.file("late.mp3")));
    }

    // In a folder that folds case (a Windows share, a FAT stick) a name is taken in any
    // letter case: the preview shows the clash with a name taken in another case, and a
    // change of case alone as a rename of the file itself.
    void folded_case_in_the_preview() {
        fixtures::Workspace ws;
        fixtures::write(ws.file("song.mp3"), "x");
        fixtures::write(ws.file("Other.mp3"), "y");
        fixtures::write(ws.file("third.mp3"), "z");
        const PathView folding =
            listed_path_view_with([](const QString&, const QSet<QString>&) { return true; });
        QVERIFY(folding.exists(ws.file("OTHER.MP3")));
        QVERIFY(!folding.exists(ws.file("free.mp3")));
        const std::vector<RenameStatus> statuses =
            rename_statuses({{ws.file("song.mp3"), "song.mp3", "Song.mp3"},
                             {ws.file("third.mp3"), "third.mp3", "other.mp3"}},
                            folding);
        QCOMPARE(statuses,
                 (std::vector<RenameStatus>{RenameStatus::Rename, RenameStatus::Conflict}));
        // This folder keeps case apart, as the folder itself answers.
        QVERIFY(!folder_folds_case(ws.root(), {"song.mp3", "Other.mp3", "third.mp3"}));
        const PathView real = listed_path_view();
        QVERIFY(!real.exists(ws.file("OTHER.MP3")));
        QCOMPARE(rename_statuses({{ws.file("third.mp3"), "third.mp3", "other.mp3"}}, real),
                 std::vector<RenameStatus>{RenameStatus::Rename});
    }

    // A change of letter case alone goes through a name of its own only where the folder
    // finds the new name without listing it. A name the folder lists (here a hard link of
    // the very file, as a case-sensitive folder may hold) is never replaced.
    void own_file_under_the_new_name_is_never_replaced() {
        fixtures::Workspace ws;
        fixtures::write(ws.file("a.mp3"), "A");
        QCOMPARE(::link(QFile::encodeName(ws.file("a.mp3")).constData(),
                        QFile::encodeName(ws.file("A.mp3")).constData()),
                 0);
        QCOMPARE(rename_in_place(ws.file("a.mp3"), ws.file("A.mp3")).kind, RenameOutcome::Taken);
        QCOMPARE(QDir(ws.root()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"A.mp3", "a.mp3"}));
        QCOMPARE(fixtures::read(ws.file("a.mp3")), QByteArray("A"));
    }
};

QTEST_GUILESS_MAIN(RenameApplyTest)
#include "test_rename_apply.moc"
