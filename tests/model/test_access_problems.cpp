// What a save says when the file can no longer be written: the text the user reads in the
// error list, for each way a file goes out of reach between load and save.

#include "fixtures.h"
#include "model/audio_file.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestAccessProblems : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void save_names_the_problem_data() {
        QTest::addColumn<QString>("change"); // what happens to the file after the load
        QTest::addColumn<QString>("expected");
        QTest::newRow("marked read-only") << "read-only"
                                          << "Permission denied: '%1'";
        QTest::newRow("removed") << "removed"
                                 << "No such file or directory: '%1'";
        QTest::newRow("replaced by a folder") << "folder"
                                              << "Is a directory: '%1'";
    }
    void save_names_the_problem() {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        AudioFile file(path);
        const QByteArray before = fixtures::read(path);
        if (change == "read-only") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        } else {
            QVERIFY(QFile::remove(path));
            if (change == "folder")
                QVERIFY(QDir().mkdir(path));
        }
        file.set_tag("title", "New");
        try {
            file.save();
            QFAIL("the save went through");
        } catch (const AudioFileError& e) {
            QCOMPARE(e.text, expected.arg(path));
        }
        if (change == "read-only")
            QCOMPARE(fixtures::read(path), before);
    }
};

QTEST_GUILESS_MAIN(TestAccessProblems)
#include "test_access_problems.moc"
