// The cover view: drops, the shared cover of a batch, saving and removing through its menu.
#include "window_fixture.h"

#include "ui/cover_art_label.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

namespace {

// Reads through a fresh AudioFile rather than the window's own object, so the answer is what the
// file holds now, not what the model keeps in memory. An empty optional stands for no cover, and
// the removal tests compare against it.
std::optional<QByteArray> cover_on_disk(const QString& path) {
    return AudioFile(path).get_cover_art_data();
}

// Puts the URLs in a copy drag and sends it to the label synchronously, so the mime data and the
// event can live on the stack. Qt offers a refused drag enter to the parent widgets in turn, so
// inside a window true means that the label or some ancestor took it; only for a label without a
// parent does it speak of the label alone.
bool drag_accepted(CoverArtLabel* label, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &enter);
    return enter.isAccepted();
}

// As a real drag ends: the drop goes to the widget that took the drag when it entered.
void drop(CoverArtLabel* label, const QString& image_path) {
    // The enter event has to come first, because Qt remembers the accepting widget as the target
    // for the drop. A failed QVERIFY leaves only this helper: the calling test is marked failed
    // but runs on.
    QVERIFY(drag_accepted(label, {QUrl::fromLocalFile(image_path)}));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(image_path)});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &event);
}

bool shows_picture(const Corvanel& w) {
    return w.cover_label->shows_picture();
}

// Lists the entries in menu order, with "---" for a separator. When context_menu() returns null
// the list stays empty, so an expected empty list means that the view offers no menu.
QStringList menu_texts(CoverArtLabel* label) {
    QStringList texts;
    if (std::unique_ptr<QMenu> menu = label->context_menu())
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? "---" : a->text());
    return texts;
}

// Fires an entry without showing the menu. The action's handler runs inside trigger(), so an
// answer or file name that it will ask for must be queued in the fixture before this call. The
// text must match exactly, dots included.
void trigger(CoverArtLabel* label, const QString& text) {
    std::unique_ptr<QMenu> menu = label->context_menu();
    QVERIFY(menu);
    for (QAction* a : menu->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    QFAIL(qPrintable("no menu entry " + text));
}

// Takes the write bit from everyone, so that a later save fails. On Unix a process with root
// rights ignores these bits, so the read-only cases need an ordinary user.
void make_read_only(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

const QStringList kFullMenu = {"Save Cover Art...", "---", "Remove Cover Art"};

} // namespace

// Qt Test runs the private slots as tests, and a slot with the same name plus "_data" supplies the
// rows. A test that works on files builds its own WindowFixture, so selection, queued answers,
// recorded boxes and the undo stack start afresh for every row.
class TestCover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows vary just the names and the number of URLs. The suffix check must ignore case and
    // know both spellings of JPEG, and two images are refused even though each alone would pass.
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

    // Each row is another container format, since each stores its cover in its own way. The wav
    // row starts without a cover, so its undo has to lead back to an empty optional and not to
    // earlier bytes.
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
        // Undo gives back the cover alone. The title typed before the drop was saved along with it
        // and stays "Edited" on disk.
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Edited"));
    }

    // The label still takes the drag when no file is selected, as drop() verifies; the refusal
    // comes afterwards as an information box, and no undo record may be left behind.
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
        // Both causes are set up after the row is clicked, so the window has already read the file
        // and the failure falls in the drop itself. The enter event in drop() has to be accepted
        // even with the image gone, so acceptance cannot depend on the image being there.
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

    // An empty text means that a picture is expected, as the test compares shows_picture() with
    // text.isEmpty(). tagged.mp3 and aac.m4a carry the same JPEG bytes, so sharing works across
    // formats. A missing cover counts as different when other files have one: two equal covers and
    // one missing give the "Multiple files" text, while no cover anywhere gives "No cover art".
    void shared_cover_of_a_batch_data() {
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QStringList>("menu");
        const QString multiple = "Multiple files\nwith different\ncover art";
        QTest::newRow("all share one") << QStringList{"tagged.mp3", "aac.m4a", "tagged.mp3"} << ""
                                       << "JPEG  300 x 150" << kFullMenu;
        QTest::newRow("two share, third has none")
            << QStringList{"tagged.mp3", "tagged.mp3", "untagged.mp3"} << multiple << ""
            << QStringList{};
        QTest::newRow("different covers")
            << QStringList{"tagged.mp3", "tagged.flac"} << multiple << "" << QStringList{};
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
        // The index keeps the names apart when a fixture occurs twice: the first row gives f0.mp3,
        // f1.m4a and f2.mp3.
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

    // Both files agree on the same bytes, but these cannot be decoded as a picture. The view must
    // then fall back to "No cover art", not to the text for different covers, and offer no menu.
    void shared_cover_that_cannot_be_shown() {
        WindowFixture f;
        QStringList paths;
        for (const QString& name : {"a.mp3", "b.flac"}) {
            paths << f.ws.copy(name.endsWith("mp3") ? "untagged.mp3" : "untagged.flac", name);
            AudioFile file(paths.last());
            file.set_cover_art_data(QByteArray("no picture in here"));
            file.save(3);
        }
        f.w().load_files(paths);
        f.w().select_all_files();
        QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
        QCOMPARE(f.w().cover_info_label->text(), QString());
        QVERIFY(!f.w().cover_label->context_menu());
    }

    void drop_on_a_batch() {
        WindowFixture f;
        const QStringList paths = f.load(copies(
            {{"untagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"untagged.m4a", "c.m4a"}}));
        QList<std::optional<QByteArray>> before;
        for (const QString& p : paths)
            before << cover_on_disk(p);
        // Only the middle file is locked, which shows that one failure does not stop the batch:
        // c.m4a after it must still get the cover.
        make_read_only(paths[1]);
        f.w().select_all_files();
        // The confirm box opens while drop() is running, so its answer has to be queued first.
        f.prompts.answers.push_back(QMessageBox::Yes);
        drop(f.w().cover_label, fixtures::path("cover.jpg"));

        // value(0) gives a default box when none was recorded, so a missing question shows up as a
        // failed comparison rather than an index out of range.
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
        // The record counts the selected files, 3, while the status bar counts those written, 2.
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
        // Only the confirmed row queues an answer; the other relies on the fixture's box not
        // giving Yes when nothing is queued. The image is deleted before drop(), so the question
        // is still asked and reading the image fails after the Yes.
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
            // After a batch drop the view follows the dropped image, not the selected files. Since
            // that image could not be read, it shows "No cover art" although a.mp3 still has its
            // cover.
            QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
            QCOMPARE(f.w().cover_info_label->text(), QString());
        }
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
    void remove_from_one_file() {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        WindowFixture f;
        const QString path = f.load(copies({{fixture, name}})).first();
        const std::optional<QByteArray> before = cover_on_disk(path);
        // Without this, the check for an empty optional after the removal would pass on a file
        // that never had a cover.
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
        make_read_only(path);
        f.w().cover_label->remove_cover_art();
        QCOMPARE(f.prompts.boxes().size(), 1);
        QCOMPARE(f.prompts.boxes()[0].kind, QString("critical"));
        QCOMPARE(f.prompts.boxes()[0].text, QString("Failed to remove cover art."));
        QCOMPARE(cover_on_disk(path), before);
        // The object in memory must hold its cover again after the failed save, or the window
        // would treat the file as coverless while the disk says otherwise.
        QCOMPARE(f.w().current_file->get_cover_art_data(), before);
    }

    void remove_from_a_batch_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    void remove_from_a_batch() {
        QFETCH(int, answer);
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}, {"aac.m4a", "b.m4a"}}));
        // Read from a.mp3 but also expected in b.m4a below, because both fixtures hold the same
        // picture. That is also why the batch shows a picture and has a menu with the Remove entry
        // at all.
        const std::optional<QByteArray> jpeg = cover_on_disk(paths[0]);
        f.w().select_all_files();
        f.prompts.answers.push_back(QMessageBox::StandardButton(answer));
        trigger(f.w().cover_label, "Remove Cover Art");
        const auto q = f.prompts.boxes().value(0);
        QCOMPARE(q.title, QString("Confirm"));
        QCOMPARE(q.text, QString("Remove cover art from 2 selected files?"));
        QCOMPARE(q.default_button, QMessageBox::No);
        // After No nothing may have changed: not the cover, the undo stack or the view. The return
        // keeps the checks for Yes from running on this row.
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

    void save_cover_cancelled_failed_or_missing() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        f.click_row(0);
        const QString status = f.status();
        f.w().cover_label->save_cover_art(); // dialog cancelled: no name given
        QCOMPARE(f.status(), status);
        QVERIFY(f.prompts.boxes().isEmpty());

        f.prompts.names.push_back(f.ws.file("no such folder/x.jpg"));
        f.w().cover_label->save_cover_art();
        QCOMPARE(f.prompts.boxes().size(), 1);
        QCOMPARE(f.prompts.boxes()[0].kind, QString("critical"));
        QCOMPARE(f.prompts.boxes()[0].title, QString("Error"));
        QVERIFY(f.prompts.boxes()[0].text.startsWith("Failed to save cover art: "));
        // Only the presence of a reason after the colon is checked, not its wording.
        QVERIFY(f.prompts.boxes()[0].text.size() > QString("Failed to save cover art: ").size());

        f.click_row(1);
        QVERIFY(!f.w().cover_label->context_menu());
        // With no menu to go through, the method is called directly and must cope with a coverless
        // file by itself. Boxes add up over the whole test, so this one is the second, at index 1.
        f.w().cover_label->save_cover_art();
        QCOMPARE(f.prompts.boxes().size(), 2);
        QCOMPARE(f.prompts.boxes()[1].kind, QString("information"));
        QCOMPARE(f.prompts.boxes()[1].title, QString("No Cover Art"));
        QCOMPARE(f.prompts.boxes()[1].text, QString("No cover art found."));
    }
};

QTEST_MAIN(TestCover)
#include "test_cover.moc"
