// The cover view shows the shared cover of a batch, and saves or removes covers from its menu.
#include "cover_test_helpers.h"
#include "model/file_replace.h"

#include <cerrno>

using namespace cover_test;

// Qt Test runs each private slot as a test and pairs a slot ending in _data with the slot of the
// same name, which then runs once per row. Every test builds its own WindowFixture, so the loaded
// files and undo history don't carry over from one test to the next. File names and answers for
// dialogs are queued on f.prompts before the action that opens the dialog.
class TestCoverMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty text column means that a picture is expected instead of a message.
    void shared_cover_of_a_batch_data() {
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QStringList>("menu");
        const QString multiple = "Multiple files\nwith different\ncover art";
        // The same picture stored in an MP3 and in an M4A counts as shared, so the container
        // format must not matter.
        QTest::newRow("all share one") << QStringList{"tagged.mp3", "aac.m4a", "tagged.mp3"} << ""
                                       << "JPEG  300 x 150" << kFullMenu;
        // One file without a cover is enough to make the batch differ, even though the other two
        // agree.
        QTest::newRow("two share, third has none")
            << QStringList{"tagged.mp3", "tagged.mp3", "untagged.mp3"} << multiple << ""
            << QStringList{};
        QTest::newRow("different covers")
            << QStringList{"tagged.mp3", "tagged.flac"} << multiple << "" << QStringList{};
        // No cover anywhere is not a difference: the view gives the same message as for a single
        // file without a cover.
        QTest::newRow("none has one") << QStringList{"untagged.mp3", "tagged.wav"} << "No cover art"
                                      << "" << QStringList{};
    }
    void shared_cover_of_a_batch() {
        QFETCH(QStringList, fixtures);
        QFETCH(QString, text);
        QFETCH(QString, info);
        QFETCH(QStringList, menu);
        WindowFixture f;
        QStringList paths;
        // The index goes into the copied name (f0.mp3, f1.m4a, f2.mp3), because a row may list the
        // same fixture twice and the copies would otherwise collide.
        for (int i = 0; i < fixtures.size(); ++i)
            paths << f.ws.copy(fixtures[i],
                               QString("f%1.%2").arg(i).arg(QFileInfo(fixtures[i]).suffix()));
        f.w().load_files(paths);
        f.w().select_all_files();
        QCOMPARE(shows_picture(f.w()), text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(f.w().cover_label->text(), text);
        QCOMPARE(f.w().cover_info_label->text(), info);
        QCOMPARE(menu_texts(f.w().cover_label), menu);
    }

    // Both files hold identical bytes that are not an image. They do share a cover, so the
    // "different cover art" message would be wrong; the view falls back to "No cover art" and
    // offers no menu.
    void shared_cover_that_cannot_be_shown() {
        WindowFixture f;
        QStringList paths;
        for (const QString name : {"a.mp3", "b.flac"}) {
            paths << f.ws.copy(name.endsWith("mp3") ? "untagged.mp3" : "untagged.flac", name);
            AudioFile file(paths.last());
            file.set_cover_art_data(QByteArray("no picture in here"));
            file.save(3);
        }
        // Loading comes after the covers are written, so the window meets them as it would in
        // files from elsewhere.
        f.w().load_files(paths);
        f.w().select_all_files();
        QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
        QCOMPARE(f.w().cover_info_label->text(), QString());
        QVERIFY(!f.w().cover_label->context_menu());
    }

    void remove_from_one_file_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::newRow("mp3") << "tagged.mp3"
                             << "a.mp3";
        QTest::newRow("flac") << "tagged.flac"
                              << "a.flac";
        QTest::newRow("m4a") << "aac.m4a"
                             << "a.m4a";
    }
    // Removal is followed through the menu to the disk, the view, the status line and the undo
    // entry, and then taken back by undo.
    void remove_from_one_file() {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        WindowFixture f;
        const QString path = f.load(copies({{fixture, name}})).first();
        const std::optional<QByteArray> before = cover_on_disk(path);
        // Without a cover to begin with, finding none after the removal would prove nothing.
        QVERIFY(before);
        f.click_row(0);
        QCOMPARE(menu_texts(f.w().cover_label), kFullMenu);
        trigger(f.w().cover_label, "Remove Cover Art");
        QCOMPARE(cover_on_disk(path), std::optional<QByteArray>());
        QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
        QCOMPARE(f.w().cover_info_label->text(), QString());
        QCOMPARE(f.status(), QString("Cover art removed from %1").arg(name));
        QCOMPARE(f.w().undo_stack.back().description,
                 QString("Remove cover art from %1").arg(name));
        // A single file is changed without asking; the question belongs to batches.
        QVERIFY(f.prompts.boxes().isEmpty());
        f.w().undo();
        QCOMPARE(cover_on_disk(path), before);
        QVERIFY(shows_picture(f.w()));
    }

    void remove_fails_on_a_read_only_file() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        const std::optional<QByteArray> before = cover_on_disk(path);
        f.click_row(0);
        // The file is locked only after it has been loaded and selected, so the write is the step
        // that fails.
        make_read_only(path);
        f.w().cover_label->remove_cover_art();
        QCOMPARE(f.prompts.box_lines(), QStringList{"critical|Error|Failed to remove cover art."});
        QCOMPARE(cover_on_disk(path), before);
        // The copy in memory must keep its cover too. Otherwise the window would go on without a
        // cover that the file still has.
        QCOMPARE(f.w().current_file->get_cover_art_data(), before);
    }

    void remove_from_a_batch_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    // The MP3 and the M4A carry the same picture, so the bytes read from the first file serve as
    // the expected value for both.
    void remove_from_a_batch() {
        QFETCH(int, answer);
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}, {"aac.m4a", "b.m4a"}}));
        const std::optional<QByteArray> jpeg = cover_on_disk(paths[0]);
        f.w().select_all_files();
        // The answer has to be queued first, because the question is put and answered while
        // trigger() is still running.
        f.prompts.answers.push_back(QMessageBox::StandardButton(answer));
        trigger(f.w().cover_label, "Remove Cover Art");
        QCOMPARE(f.prompts.box_lines().value(0),
                 QString("question|Confirm|Remove cover art from 2 selected files?"));
        // With No as the default, pressing Enter by habit keeps the covers.
        QCOMPARE(f.prompts.boxes()[0].default_button, QMessageBox::No);
        // Answering No must leave the file, the undo history and the view as they were. The checks
        // after this branch hold for Yes alone.
        if (answer == QMessageBox::No) {
            QCOMPARE(cover_on_disk(paths[1]), jpeg);
            QVERIFY(f.w().undo_stack.empty());
            QVERIFY(shows_picture(f.w()));
            return;
        }
        QCOMPARE(f.status(), QString("Cover art removed from 2 files"));
        QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
        for (const QString& p : paths)
            QCOMPARE(cover_on_disk(p), std::optional<QByteArray>());
        QCOMPARE(f.w().undo_stack.back().description, QString("Remove cover art from 2 files"));
        // The batch is one undo entry, so a single undo brings back the covers of both files.
        f.w().undo();
        for (const QString& p : paths)
            QCOMPARE(cover_on_disk(p), jpeg);
    }

    void save_cover_to_a_file_data() {
        QTest::addColumn<bool>("batch");
        QTest::newRow("one file") << false;
        QTest::newRow("batch: the first selected file's cover") << true;
    }
    void save_cover_to_a_file() {
        QFETCH(bool, batch);
        WindowFixture f;
        f.load(copies({{"tagged.flac", "01 Track.flac"}, {"tagged.flac", "02 Track.flac"}}));
        // The single-file row picks the second file, so the proposed name "02 Track_cover.png"
        // shows that it follows the selection and not the first row. A batch gets a name that
        // belongs to no track.
        if (batch)
            f.w().select_all_files();
        else
            f.click_row(1);
        const QString target = f.ws.file("saved.any");
        f.prompts.names.push_back(target);
        trigger(f.w().cover_label, "Save Cover Art...");
        QCOMPARE(f.prompts.dialog_captions,
                 QStringList{"Save Cover Art|Images (*.png *.jpg *.jpeg);;All Files (*.*)"});
        // A bare name, so the dialog starts in its own default folder.
        QCOMPARE(f.prompts.dialog_dirs,
                 QStringList{batch ? "cover_cover.png" : "02 Track_cover.png"});
        // The bytes as stored, whatever the chosen name says.
        QCOMPARE(fixtures::read(target), fixtures::read(fixtures::path("cover.png")));
        QCOMPARE(f.status(), QString("Cover art saved to saved.any"));
        QVERIFY(f.prompts.boxes().isEmpty());
    }

    // The three cases share one fixture, and the recorded boxes pile up across them.
    void save_cover_cancelled_failed_or_missing() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        f.click_row(0);
        // Loading or selecting may have set a status already, so a cancelled save is checked
        // against this text and not against an empty one.
        const QString status = f.status();
        f.w().cover_label->save_cover_art(); // dialog cancelled: no name given
        QCOMPARE(f.status(), status);
        QVERIFY(f.prompts.boxes().isEmpty());

        f.prompts.names.push_back(f.ws.file("no such folder/x.jpg"));
        f.w().cover_label->save_cover_art();
        const QString failed = "critical|Error|Failed to save cover art: ";
        QCOMPARE(f.prompts.boxes().size(), 1);
        QVERIFY(f.prompts.box_lines()[0].startsWith(failed));
        // Some cause must follow the prefix. Its wording is left open, as it depends on the
        // system.
        QVERIFY(f.prompts.box_lines()[0].size() > failed.size());

        f.click_row(1);
        QVERIFY(!f.w().cover_label->context_menu());
        // A file without a cover has no menu to go through, so the slot is called directly. It
        // must answer with a notice.
        f.w().cover_label->save_cover_art();
        // mid(1) drops the box left by the failed save above.
        QCOMPARE(f.prompts.box_lines().mid(1),
                 QStringList{"information|No Cover Art|No cover art found."});
    }

    // Saved over an image of that name on a full disk: the old image stays whole, and the
    // message names the cause.
    void save_cover_onto_a_full_disk_keeps_the_old_image() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        const QString image = f.ws.file("cover.jpg");
        fixtures::write(image, "an older image");
        f.prompts.names.push_back(image);
        // The sync step is made to report ENOSPC, so no full disk is needed.
        fail_file_replacement_for_tests(ReplaceStep::Sync, ENOSPC);
        f.w().cover_label->save_cover_art();
        // The failure is switched off before the first check, because a failing QCOMPARE leaves
        // the function at once and the setting would then spoil later tests.
        fail_file_replacement_for_tests(ReplaceStep::None, 0);
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"critical|Error|Failed to save cover art: No space left on device"});
        QCOMPARE(fixtures::read(image), QByteArray("an older image"));
    }
};

QTEST_MAIN(TestCoverMenu)
#include "test_cover_menu.moc"
