// After a write that failed, the file in memory is what is on disk: no later command writes
// the values the user was told had failed. Only the editor's own typing is kept, while the
// editor stays on that file.
#include "cover_test_helpers.h"
#include "ui/web_apply_data.h"

#include <QApplication>
#include <QClipboard>

using namespace cover_test;

class TestFailedWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "Save changes to …?" answered Yes, the save fails and the editor moves on to another
    // file: the failed title must not reach the disk with the next command on that file.
    void failed_save_on_leaving_is_not_written_later_data() {
        QTest::addColumn<QString>("later");
        QTest::newRow("batch save") << "batch save";
        QTest::newRow("paste") << "paste";
        QTest::newRow("cover drop") << "cover drop";
    }
    void failed_save_on_leaving_is_not_written_later() {
        QFETCH(QString, later);
        QApplication::clipboard()->clear();
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        f.click_row(0);
        f.field("Title")->setText("Typed");
        make_read_only(paths[0]);
        f.prompts.answers.push_back(QMessageBox::Yes);
        f.click_row(1);
        QCOMPARE(f.prompts.boxes().size(), 2);
        QVERIFY2(f.prompts.box_lines()[1].startsWith("critical|Error|Failed to save: "),
                 qPrintable(f.prompts.box_lines()[1]));
        const int title = f.column_of("Title");
        QCOMPARE(f.cell(0, title), QString("Fixture Title"));
        QCOMPARE(f.w().audio_files[0]->get_tag("title"), QString("Fixture Title"));
        QVERIFY(!f.w().audio_files[0]->has_unsaved_changes());
        QFile::setPermissions(paths[0], QFile::ReadOwner | QFile::WriteOwner);

        if (later == "batch save") {
            f.w().select_all_files();
            f.field("Album")->setText("Later");
            f.prompts.answers.push_back(QMessageBox::Yes);
            f.w().apply_to_selected_files();
        } else if (later == "paste") {
            QApplication::clipboard()->setText("Later\nLater");
            f.w()._paste_column_values("Album", "album");
        } else {
            f.click_row(0);
            QCOMPARE(f.field("Title")->text(), QString("Fixture Title"));
            drop(f.w().cover_label, fixtures::path("cover.png"));
            QCOMPARE(cover_on_disk(paths[0]), fixtures::read(fixtures::path("cover.png")));
        }
        if (later != "cover drop")
            QCOMPARE(on_disk(paths[0], "album"), QString("Later"));
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
    }

    // Ctrl+S without typing writes nothing, so a read-only file is no error, and no copies
    // of the fields wait in memory.
    void save_without_typing_leaves_nothing_pending() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        const QByteArray before = fixtures::read(paths[0]);
        f.click_row(0);
        make_read_only(paths[0]);
        f.w().save_tags();
        QVERIFY(f.prompts.boxes().isEmpty());
        QCOMPARE(fixtures::read(paths[0]), before);
        QVERIFY(!f.w().current_file->has_unsaved_changes());
        QVERIFY(!f.w()._unsaved_changes);
    }

    // With typing, a failed Ctrl+S keeps exactly that typing, still unsaved, and a later
    // save writes it.
    void failed_save_keeps_the_typing() {
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        f.field("Title")->setText("Typed");
        make_read_only(paths[0]);
        f.w().save_tags();
        QCOMPARE(f.prompts.boxes().value(0).title, QString("Error"));
        QVERIFY(f.w()._unsaved_changes);
        QCOMPARE(f.field("Title")->text(), QString("Typed"));
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Typed"));
        QFile::setPermissions(paths[0], QFile::ReadOwner | QFile::WriteOwner);
        f.w().save_tags();
        QCOMPARE(on_disk(paths[0], "title"), QString("Typed"));
    }

    // A web import that fails on the file in the editor leaves the typing there, unsaved,
    // and nothing of the import in memory; the other file gets the import.
    void failed_web_import_on_the_edited_file_keeps_the_typing() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        f.click_row(0);
        f.field("Album")->setText("Typed");
        make_read_only(paths[0]);
        WebApplyData data;
        data.common = {{"Artist", "From the Web"}};
        data.tracks = {{"01", "One", nullptr}, {"02", "Two", nullptr}};
        f.w()._apply_web_data(data);
        QCOMPARE(f.prompts.boxes().value(0).title, QString("Import Completed with Errors"));
        QCOMPARE(on_disk(paths[1], "artist"), QString("From the Web"));
        AudioFile& a = *f.w().audio_files[0];
        QCOMPARE(a.get_tag("artist"), QString("Fixture Artist"));
        QCOMPARE(a.get_tag("album"), QString("Typed"));
        QCOMPARE(f.field("Album")->text(), QString("Typed"));
        QCOMPARE(f.field("Artist")->text(), QString("Fixture Artist"));
        QVERIFY(f.w()._unsaved_changes);
        QCOMPARE(f.cell(0, f.column_of("Artist")), QString("Fixture Artist"));
    }
};

QTEST_MAIN(TestFailedWrites)
#include "test_failed_writes.moc"
