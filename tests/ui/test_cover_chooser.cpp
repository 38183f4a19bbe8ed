// "Add Cover Art...": the Edit menu entry, a double-click and Enter on the cover view open a
// file chooser, and the chosen image does exactly what a drop of it does.
#include "cover_test_helpers.h"

#include "ui/keyboard_access.h"

#include <QMenuBar>
#include <QPushButton>

using namespace cover_test;

namespace {

// Finds an entry by its visible path, comparing both titles through shown_text(). It returns null
// when the menu or the entry is absent, so callers must check before they trigger it. The action
// still belongs to the window and must not outlive it.
QAction* menu_entry(Corvanel& w, const QString& menu_title, const QString& text) {
    for (QAction* top : w.menuBar()->actions())
        if (shown_text(top->text()) == menu_title)
            for (QAction* a : top->menu()->actions())
                if (shown_text(a->text()) == text)
                    return a;
    return nullptr;
}

// Adds `image` the way named, answering the chooser with it.
void add_cover(WindowFixture& f, const QString& way, const QString& image) {
    CoverArtLabel* label = f.w().cover_label;
    // A drop brings its own path and opens no chooser, so this way returns before a name is queued
    // that nobody would take.
    if (way == "drop") {
        drop(label, image);
        return;
    }
    // The chooser opens inside the trigger, click or key press below, so its answer must be
    // waiting by then. An empty name plays the part of a cancelled chooser.
    f.prompts.names.push_back(image);
    if (way == "menu") {
        QAction* entry = menu_entry(f.w(), "Edit", "Add Cover Art...");
        QVERIFY(entry);
        entry->trigger();
    } else if (way == "double-click") {
        QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    } else if (way == "enter") {
        label->setFocus();
        QTest::keyClick(label, Qt::Key_Return);
    }
}

// What a run leaves: covers on disk, the status bar, the boxes and the undo record.
struct Outcome {
    // In load order, a.mp3 and then b.flac, whether or not the file was selected; an untouched
    // file is compared as well.
    QList<std::optional<QByteArray>> covers;
    QString status;
    QStringList boxes;
    QString undo;
    QString info;
    bool operator==(const Outcome& o) const {
        return covers == o.covers && status == o.status && boxes == o.boxes && undo == o.undo &&
               info == o.info;
    }
};

// Builds a new window and new copies of the files on each call, so two runs start from the same
// state and differ only in the way the cover is added. Without batch it is row 1, b.flac, that
// gets the image, and a.mp3 must stay as it was.
Outcome run(const QString& way, bool batch, const QString& image) {
    WindowFixture f;
    const QStringList paths =
        f.load(copies({{"untagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
    if (batch) {
        f.w().select_all_files();
        f.prompts.answers.push_back(QMessageBox::Yes);
    } else {
        f.click_row(1);
    }
    add_cover(f, way, image);
    Outcome o;
    for (const QString& p : paths)
        o.covers << cover_on_disk(p);
    o.status = f.status();
    o.boxes = f.prompts.box_lines();
    o.undo = f.w().undo_stack.empty() ? QString() : f.w().undo_stack.back().description;
    o.info = f.w().cover_info_label->text();
    // QCOMPARE leaves the enclosing function with a plain return when it fails, which does not
    // compile in a function that returns an Outcome. The lambda returns void and so gives it a
    // place to return from; a failure is still recorded, and run() goes on.
    if (way != "drop")
        [&] {
            QCOMPARE(f.prompts.dialog_captions,
                     QStringList{"Add Cover Art|Images (*.png *.jpg *.jpeg)"});
        }();
    return o;
}

} // namespace

class TestCoverChooser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void does_what_a_drop_does_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QString>("image");
        for (const char* way : {"menu", "double-click", "enter"}) {
            QTest::newRow(qPrintable(QString("%1, one file, png").arg(way)))
                << QString(way) << false << "cover.png";
            QTest::newRow(qPrintable(QString("%1, batch, jpeg").arg(way)))
                << QString(way) << true << "cover.jpg";
        }
    }
    // The drop is the yardstick: nothing here spells out the expected texts, only that both runs
    // leave the same. Comparing field by field lets a failure name the part that differs.
    void does_what_a_drop_does() {
        QFETCH(QString, way);
        QFETCH(bool, batch);
        QFETCH(QString, image);
        const Outcome dropped = run("drop", batch, fixtures::path(image));
        const Outcome chosen = run(way, batch, fixtures::path(image));
        QCOMPARE(chosen.status, dropped.status);
        QCOMPARE(chosen.boxes, dropped.boxes);
        QCOMPARE(chosen.undo, dropped.undo);
        QCOMPARE(chosen.info, dropped.info);
        QVERIFY(chosen.covers == dropped.covers);
        QVERIFY(chosen.covers.last().has_value());
    }

    // Undo takes the chosen cover back, as it does a dropped one.
    void undo_takes_it_back() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.flac", "a.flac"}})).first();
        const std::optional<QByteArray> before = cover_on_disk(path);
        f.click_row(0);
        add_cover(f, "menu", fixtures::path("cover.png"));
        QCOMPARE(cover_on_disk(path),
                 std::optional<QByteArray>(fixtures::read(fixtures::path("cover.png"))));
        f.w().undo();
        QCOMPARE(cover_on_disk(path), before);
    }

    void nothing_chosen_or_not_an_image_data() {
        QTest::addColumn<QString>("answer"); // the chooser's answer
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("cancelled") << QString() << QStringList();
        QTest::newRow("a text file")
            << "notes.txt"
            << QStringList{"warning|Add Cover Art|Please choose a PNG or JPEG file."};
        QTest::newRow("an image of another kind")
            << "cover.gif"
            << QStringList{"warning|Add Cover Art|Please choose a PNG or JPEG file."};
    }
    void nothing_chosen_or_not_an_image() {
        QFETCH(QString, answer);
        QFETCH(QStringList, boxes);
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        // The whole file is kept, not just its cover, so that even a rewrite with the same picture
        // but other bytes would be noticed.
        const QByteArray before = fixtures::read(path);
        f.click_row(0);
        const QString status = f.status();
        add_cover(f, "menu", answer.isEmpty() ? QString() : f.ws.file(answer));
        QCOMPARE(f.prompts.box_lines(), boxes);
        QCOMPARE(fixtures::read(path), before);
        QVERIFY(f.w().undo_stack.empty());
        QCOMPARE(f.status(), status);
    }

    // With no file to take the cover, the user is told so before any chooser opens.
    void nothing_selected() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        add_cover(f, "menu", fixtures::path("cover.png"));
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"information|No File Selected|Please select a file first."});
        // The queued name stays unused: an empty caption list proves that no chooser was opened,
        // which the information box alone would not show.
        QVERIFY(f.prompts.dialog_captions.isEmpty());
        QVERIFY(f.w().undo_stack.empty());
    }

    // Tab reaches the view from the editor's Save button.
    void tab_reaches_the_view() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        QVERIFY(f.w().cover_label->focusPolicy() & Qt::TabFocus);
        f.w().save_btn->setFocus();
        // Qt gives a widget real keyboard focus only in the active window, and
        // QApplication::focusWidget() is null without it. The wait therefore has to come before
        // the Tab key and the check.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.w().save_btn, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.w().cover_label));
    }
};

QTEST_MAIN(TestCoverChooser)
#include "test_cover_chooser.moc"
