// A cover that declares too many pixels to decode: the view says so instead of freezing, and
// the cover can still be saved, replaced and removed. Same for a dropped image.
#include "cover_test_helpers.h"
#include "image_bombs.h"

using namespace cover_test;

namespace {

// 20000 x 20000 is 400 million pixels, about 1.6 GB at four bytes each. The line breaks are part
// of the expected label text.
const QString kNotice = "Cover art too large\nto show\n(20000 x 20000 pixels)";

// Repeated calls must give identical bytes, since the tests compare files on disk with a fresh
// bomb().
QByteArray bomb() {
    return fixtures::png_declaring(20000, 20000);
}

// This writes through an AudioFile of its own, behind the window's back, so call it before
// load_files().
void give_cover(const QString& path, const QByteArray& bytes) {
    AudioFile file(path);
    file.set_cover_art_data(bytes);
    file.save();
}

} // namespace

class TestCoverTooLarge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The second file keeps its ordinary cover, to show that the notice gives way to a real
    // picture and returns afterwards.
    void selected_file_shows_the_notice() {
        WindowFixture f;
        const QStringList paths = {f.ws.copy("tagged.mp3", "a.mp3"),
                                   f.ws.copy("tagged.flac", "b.flac")};
        give_cover(paths[0], bomb());
        f.w().load_files(paths);
        f.click_row(0);
        QCOMPARE(f.w().cover_label->text(), kNotice);
        QVERIFY(!shows_picture(f.w()));
        // Format and declared size are still shown, although the picture itself is not.
        QCOMPARE(f.w().cover_info_label->text(), QString("PNG  20000 x 20000"));
        QCOMPARE(menu_texts(f.w().cover_label), kFullMenu);

        const QString target = f.ws.file("saved.png");
        f.prompts.names.push_back(target);
        trigger(f.w().cover_label, "Save Cover Art...");
        // Saving passes on the stored bytes, so it works for a cover that is never decoded.
        QCOMPARE(fixtures::read(target), bomb());
        QVERIFY(f.prompts.boxes().isEmpty());

        // Another file's picture replaces the notice, and the notice comes back with the file.
        f.click_row(1);
        QVERIFY(shows_picture(f.w()));
        f.click_row(0);
        QCOMPARE(f.w().cover_label->text(), kNotice);

        trigger(f.w().cover_label, "Remove Cover Art");
        QCOMPARE(cover_on_disk(paths[0]), std::optional<QByteArray>());
        QCOMPARE(f.w().cover_label->text(), QString("No cover art"));
        // With the cover gone there is nothing to save or remove, so the menu goes as well.
        QVERIFY(!f.w().cover_label->context_menu());
        f.w().undo();
        QCOMPARE(cover_on_disk(paths[0]), std::optional<QByteArray>(bomb()));
    }

    void shared_by_a_batch() {
        WindowFixture f;
        const QStringList paths = {f.ws.copy("tagged.mp3", "a.mp3"),
                                   f.ws.copy("untagged.m4a", "b.m4a")};
        // Both files get the same bytes, replacing the MP3's own cover and giving the M4A its
        // first one. The batch therefore counts as sharing a cover and shows the size notice, not
        // the message about different covers.
        for (const QString& p : paths)
            give_cover(p, bomb());
        f.w().load_files(paths);
        f.w().select_all_files();
        QCOMPARE(f.w().cover_label->text(), kNotice);
        QCOMPARE(f.w().cover_info_label->text(), QString("PNG  20000 x 20000"));
        QCOMPARE(menu_texts(f.w().cover_label), kFullMenu);
    }

    void dropped_data() {
        QTest::addColumn<bool>("batch");
        QTest::newRow("on one file") << false;
        QTest::newRow("on a batch") << true;
    }
    // An oversized image is accepted as a cover and written unchanged; only its display is
    // refused.
    void dropped() {
        QFETCH(bool, batch);
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.flac", "b.flac"}}));
        const QString image = f.ws.file("huge.png");
        fixtures::write(image, bomb());
        if (batch) {
            f.w().select_all_files();
            // Dropping on a batch needs a confirmation, so the Yes is queued before the drop.
            f.prompts.answers.push_back(QMessageBox::Yes);
        } else {
            f.click_row(0);
        }
        drop(f.w().cover_label, image);

        QCOMPARE(f.w().cover_label->text(), kNotice);
        QCOMPARE(f.w().cover_info_label->text(), QString("PNG  20000 x 20000"));
        QCOMPARE(menu_texts(f.w().cover_label), kFullMenu);
        // Without a batch only a.mp3 was selected, so only paths[0] is checked.
        for (int i = 0; i < (batch ? 2 : 1); ++i)
            QCOMPARE(cover_on_disk(paths[i]), std::optional<QByteArray>(bomb()));
        QCOMPARE(f.status(), batch ? QString("Cover art added to 2 files")
                                   : QString("Cover art added to a.mp3"));
    }
};

QTEST_MAIN(TestCoverTooLarge)
#include "test_cover_too_large.moc"
