// The window frame: menus, buttons, columns from the settings file, column drags.
#include "window_fixture.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

QStringList header_labels(QTableWidget* t) {
    QStringList labels;
    for (int c = 0; c < t->columnCount(); ++c)
        labels << t->horizontalHeaderItem(c)->text();
    return labels;
}

QStringList menu_entries(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QString("---")
                                 : a->text() + (a->shortcut().isEmpty()
                                                    ? QString()
                                                    : " [" + a->shortcut().toString() + "]"));
    return out;
}

} // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frame() {
        WindowFixture f;
        Corvanel& w = f.w();
        QCOMPARE(w.windowTitle(), QString("Corvanel v1.1"));
        QCOMPARE(f.status(), QString("Ready. Drag and drop files or click \"Add Files\""));
        QVERIFY(w.id3v23_radio->isChecked());
        QCOMPARE(w.id3_version(), 3);
        QCOMPARE(w.filter_input->placeholderText(),
                 QString("Type to filter files by filename or tags..."));
        QCOMPARE(header_labels(f.table()),
                 QStringList({"", "Filename", "Album Artist", "Artist", "Album", "Disc Number",
                              "Track Number", "Title", "Date", "Genre", "Composer", "Comment"}));
        QCOMPARE(w.save_btn->text(), QString("Save"));
        QCOMPARE(w.tag_input_order,
                 QStringList({"Filename", "AlbumArtist", "Artist", "Album", "DiscNumber",
                              "TrackNumber", "Title", "Date", "Genre", "Composer", "Comment"}));
        QVERIFY(w.tag_inputs.value("Filename")->isReadOnly());
        QVERIFY(!w.clear_buttons.contains("Filename"));
        QVERIFY(!QFile::exists(f.settings_path())); // nothing written at start-up
    }

    void menus() {
        WindowFixture f;
        const QList<QAction*> tops = f.w().menuBar()->actions();
        QCOMPARE(tops.size(), 3);
        QCOMPARE(menu_entries(tops[0]->menu()),
                 QStringList({"Add Files... [Ctrl+O]", "Add Folder... [Ctrl+Shift+O]", "---",
                              "Save\tCtrl+S", "---", "Export Tags to CSV...",
                              "Import Tags from CSV...", "Import Tags from Web...", "---",
                              "Remove Selected [Del]", "Clear All", "---", "Exit [Ctrl+Q]"}));
        QCOMPARE(menu_entries(tops[1]->menu()),
                 QStringList({"Undo\tCtrl+Z", "---", "Select All\tCtrl+A", "Deselect All\tEscape",
                              "---", "Find && Replace...", "Case Convert..."}));
        QCOMPARE(menu_entries(tops[2]->menu()),
                 QStringList({"Rename Files from Tags...", "Generate Tags from Filename...", "---",
                              "Auto-numbering...", "---", "Strip All Tags...",
                              "Strip RIFF INFO from WAV..."}));
    }

    void settings_order_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("three names")
            << QByteArray(R"({"tag_order": ["Filename", "Title", "Artist"]})")
            << QStringList({"", "Filename", "Title", "Artist"});
        QTest::newRow("unknown name ignored by the table")
            << QByteArray(R"({"tag_order": ["Filename", "Bogus", "Genre"]})")
            << QStringList({"", "Filename", "Genre"});
        QTest::newRow("not json: default")
            << QByteArray("{tag_order: nope")
            << QStringList({"", "Filename", "Album Artist", "Artist", "Album", "Disc Number",
                            "Track Number", "Title", "Date", "Genre", "Composer", "Comment"});
    }
    void settings_order() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, labels);
        WindowFixture f(false);
        fixtures::write(f.settings_path(), settings);
        f.make_window();
        QCOMPARE(header_labels(f.table()), labels);
    }

    void column_drag_is_saved_and_used_at_next_start() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        QHeaderView* header = f.table()->horizontalHeader();
        const int artist = f.column_of("Artist");
        header->moveSection(header->visualIndex(artist),
                            header->visualIndex(f.column_of("Album Artist")));
        // Dragging Filename to the far right is not recorded: it is always first.
        header->moveSection(header->visualIndex(1), header->count() - 1);
        const QByteArray written = fixtures::read(f.settings_path());
        QVERIFY(written.startsWith("{\n  \"tag_order\": [\n    \"Filename\",\n    \"Artist\",\n"
                                   "    \"AlbumArtist\",\n"));
        QVERIFY(!written.endsWith("\n"));
        // Values stay under their own headers during the run.
        QCOMPARE(f.cell(0, artist), QString("Fixture Artist"));

        f.window.reset();
        f.make_window();
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        QCOMPARE(header_labels(f.table()).mid(0, 4),
                 QStringList({"", "Filename", "Artist", "Album Artist"}));
        QCOMPARE(f.cell(0, 2), QString("Fixture Artist"));
        QCOMPARE(f.cell(0, 3), QString("Fixture Band"));
        QCOMPARE(f.w().tag_input_order.mid(0, 3),
                 QStringList({"Filename", "Artist", "AlbumArtist"}));
    }

    void shortcuts_in_the_filter_box() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        f.click_row(0);
        f.field("Title")->setText("filtered save");
        f.w().filter_input->setFocus();
        QTest::keyClicks(f.w().filter_input, "zz");
        // Ctrl+Z there is the box's own text undo, Ctrl+S the window's save.
        QTest::keyClick(f.w().filter_input, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(f.w().filter_input->text() != "zz");
        QCOMPARE(f.w().current_file->get_tag("title"), QString("filtered save"));
        QTest::keyClick(f.w().filter_input, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.status(), QString("Saved: a.mp3 (ID3: v2.3)"));
    }
};

QTEST_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
