// The cover view takes a dropped image: for the file being edited or for every selected file.
#include "cover_test_helpers.h"

using namespace cover_test;

class TestCoverDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drag_acceptance_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one png") << QStringList{"a.png"} << true;
        QTest::newRow("upper-case JPG") << QStringList{"A.JPG"} << true;
        QTest::newRow("jpeg") << QStringList{"a.jpeg"} << true;
        QTest::newRow("gif") << QStringList{"a.gif"} << false;
        QTest::newRow("two images") << QStringList{"a.png", "b.jpg"} << false;
    }
    void drag_acceptance() {
        QFETCH(QStringList, names);
        QFETCH(bool, accepted);
        // A view on its own: in the window a refused drag goes on to the window's file drop.
        CoverArtLabel label;
        QList<QUrl> urls;
        for (const QString& n : names)
            urls << QUrl::fromLocalFile("/music/" + n);
        QCOMPARE(drag_accepted(&label, urls), accepted);
    }

    void drop_on_one_file_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::newRow("mp3 with a jpeg") << "tagged.mp3"
                                         << "a.mp3";
        QTest::newRow("flac with a png") << "tagged.flac"
                                         << "a.flac";
        QTest::newRow("m4a with a jpeg") << "aac.m4a"
                                         << "a.m4a";
        QTest::newRow("wav without") << "tagged.wav"
                                     << "a.wav";
    }
    void drop_on_one_file() {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        WindowFixture f;
        const QString path = f.load(copies({{fixture, name}})).first();
        const std::optional<QByteArray> before = cover_on_disk(path);
        f.click_row(0);
        // Unsaved typing goes to disk with the cover, and into the record made before.
        f.field("Title")->setText("Edited");
        drop(f.w().cover_label, fixtures::path("cover.png"));

        QCOMPARE(cover_on_disk(path),
                 std::optional<QByteArray>(fixtures::read(fixtures::path("cover.png"))));
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Edited"));
        QCOMPARE(f.status(), QString("Cover art added to %1").arg(name));
        QVERIFY(shows_picture(f.w()));
        QCOMPARE(f.w().cover_info_label->text(), QString("PNG  100 x 80"));
        QCOMPARE(f.w().undo_stack.back().description, QString("Add cover art to %1").arg(name));
        QCOMPARE(f.w().undo_stack.back().files[0].tags[5].second, QString("Edited"));
        QVERIFY(f.prompts.boxes().isEmpty());

        f.w().undo();
        QCOMPARE(cover_on_disk(path), before);
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Edited"));
    }

    void drop_with_nothing_selected() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        drop(f.w().cover_label, fixtures::path("cover.png"));
        QCOMPARE(f.prompts.boxes().size(), 1);
        QCOMPARE(f.prompts.boxes()[0].kind, QString("information"));
        QCOMPARE(f.prompts.boxes()[0].title, QString("No File Selected"));
        QCOMPARE(f.prompts.boxes()[0].text, QString("Please select a file first."));
        QVERIFY(f.w().undo_stack.empty());
    }

    void failed_drop_on_one_file_data() {
        QTest::addColumn<bool>("image_missing");
        QTest::newRow("image cannot be read") << true;
        QTest::newRow("audio file read-only") << false;
    }
    void failed_drop_on_one_file() {
        QFETCH(bool, image_missing);
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        const QString image = f.ws.copy("cover.png");
        const std::optional<QByteArray> before = cover_on_disk(path);
        f.click_row(0);
        if (image_missing)
            QFile::remove(image);
        else
            make_read_only(path);
        drop(f.w().cover_label, image);
        QCOMPARE(f.prompts.boxes().size(), 1);
        QCOMPARE(f.prompts.boxes()[0].kind, QString("critical"));
        QCOMPARE(f.prompts.boxes()[0].title, QString("Error"));
        QCOMPARE(f.prompts.boxes()[0].text, QString("Failed to add cover art."));
        QCOMPARE(cover_on_disk(path), before);
        // The record was made before the attempt.
        QCOMPARE(f.w().undo_stack.size(), size_t(1));
        // The cover that was not written is not shown as the file's cover later on.
        QCOMPARE(f.w().current_file->get_cover_art_data(), before);
        QVERIFY(!f.w().current_file->has_unsaved_changes());
    }

    void drop_of_bytes_that_are_no_image() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        const QString fake = f.ws.file("fake.png");
        fixtures::write(fake, "no picture in here");
        f.click_row(0);
        drop(f.w().cover_label, fake);
        QCOMPARE(cover_on_disk(path), std::optional<QByteArray>("no picture in here"));
        QCOMPARE(f.status(), QString("Cover art added to a.mp3"));
        QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
        QCOMPARE(f.w().cover_info_label->text(), QString());
        // A cover that cannot be shown cannot be saved or removed from the view.
        QVERIFY(!f.w().cover_label->context_menu());
    }

    void drop_on_a_batch() {
        WindowFixture f;
        const QStringList paths = f.load(copies(
            {{"untagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"untagged.m4a", "c.m4a"}}));
        QList<std::optional<QByteArray>> before;
        for (const QString& p : paths)
            before << cover_on_disk(p);
        make_read_only(paths[1]);
        f.w().select_all_files();
        f.prompts.answers.push_back(QMessageBox::Yes);
        drop(f.w().cover_label, fixtures::path("cover.jpg"));

        const auto q = f.prompts.boxes().value(0);
        QCOMPARE(q.title, QString("Confirm"));
        QCOMPARE(q.text, QString("Add cover art to 3 selected files?"));
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(q.default_button, QMessageBox::No);
        QCOMPARE(f.prompts.boxes().size(), 1);
        // The failed file is left out of the count; the view shows what was dropped.
        QCOMPARE(f.status(), QString("Cover art added to 2 files"));
        QVERIFY(shows_picture(f.w()));
        QCOMPARE(f.w().cover_info_label->text(), QString("JPEG  300 x 150"));
        QCOMPARE(menu_texts(f.w().cover_label), kFullMenu);
        const std::optional<QByteArray> jpeg = fixtures::read(fixtures::path("cover.jpg"));
        QCOMPARE(cover_on_disk(paths[0]), jpeg);
        QCOMPARE(cover_on_disk(paths[1]), before[1]);
        QCOMPARE(cover_on_disk(paths[2]), jpeg);
        QCOMPARE(f.w().undo_stack.back().description, QString("Add cover art to 3 files"));

        // Selecting the same files again tells the truth about the read-only one.
        f.w().deselect_all_files();
        f.w().select_all_files();
        QCOMPARE(f.w().cover_label->text(), QString("Multiple files\nwith different\ncover art"));

        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::WriteOwner);
        f.w().undo();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cover_on_disk(paths[i]), before[i]);
    }

    void batch_drop_answered_no_or_unreadable_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("answered No") << false;
        QTest::newRow("image vanished") << true;
    }
    void batch_drop_answered_no_or_unreadable() {
        QFETCH(bool, confirm);
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        const QString image = f.ws.copy("cover.png");
        f.w().select_all_files();
        if (confirm) {
            f.prompts.answers.push_back(QMessageBox::Yes);
            QFile::remove(image);
        }
        drop(f.w().cover_label, image);
        QCOMPARE(cover_on_disk(paths[1]), std::optional<QByteArray>());
        QCOMPARE(cover_on_disk(paths[0]), fixtures::read(fixtures::path("cover.jpg")));
        QCOMPARE(f.w().undo_stack.size(), size_t(confirm ? 1 : 0));
        if (confirm) {
            QCOMPARE(f.status(), QString("Cover art added to 0 files"));
            QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
            QCOMPARE(f.w().cover_info_label->text(), QString());
        }
    }
};

QTEST_MAIN(TestCoverDrop)
#include "test_cover_drop.moc"
