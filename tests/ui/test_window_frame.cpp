// The window frame: menus, buttons, columns from the settings file, column drags.
#include "window_fixture.h"

#include "ui/centered_checkbox_style.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>

#include <iostream>
#include <sstream>

namespace {

// Walks the columns by logical index, so a column dragged elsewhere keeps its place in this list.
// Every column must have a header item, since its text is read without a check.
QStringList header_labels(QTableWidget* t) {
    QStringList labels;
    for (int c = 0; c < t->columnCount(); ++c)
        labels << t->horizontalHeaderItem(c)->text();
    return labels;
}

// The text as written without its access-key mark: "&Find && Replace..." is the menu's
// "Find && Replace...", which shows one ampersand.
QString without_access_key(const QString& text) {
    // Stops one short of the end because the next character is looked at too. An ampersand at the
    // very end therefore stays in the text.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // A single ampersand is the access-key mark. The first one found is removed and the search
        // ends there.
        if (text[i + 1] != '&')
            return QString(text).remove(i, 1);
        // Steps over the second half of a doubled ampersand, which would otherwise be taken for a
        // mark. In "Find && Replace..." both stay.
        ++i;
    }
    return text;
}

// Turns a menu into comparable lines: "---" for a separator, otherwise the text with a real
// shortcut in square brackets. "Add Files..." with Ctrl+O becomes "Add Files... [Ctrl+O]". A key
// that is merely part of the text, after a tab, stays as written.
QStringList menu_entries(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator()
                    ? QString("---")
                    : without_access_key(a->text()) +
                          (a->shortcut().isEmpty() ? QString()
                                                   : " [" + a->shortcut().toString() + "]"));
    return out;
}

// What the program prints to standard output while it lives.
class CapturedStdout {
public:
    // rdbuf() installs the new buffer and returns the previous one, which is kept for the
    // destructor.
    CapturedStdout() : old(std::cout.rdbuf(out.rdbuf())) {}
    // Must put the old buffer back before the members go, or std::cout would be left writing to a
    // destroyed one.
    ~CapturedStdout() { std::cout.rdbuf(old); }
    QString text() const { return QString::fromStdString(out.str()); }

private:
    // Has to be declared before old: members are initialised in this order, and the initialiser of
    // old already uses this stream's buffer.
    std::ostringstream out;
    std::streambuf* old;
};

} // namespace

// The tests share no state: each builds its own WindowFixture, which holds the window, its
// settings file and the recorded prompts. WindowFixture(false) leaves the window out, so a test
// can write the settings first and then call make_window(), because the column order is read while
// the window is being built. Dragging a column takes the opposite path, from the header to
// tag_order and on to the settings file.
class TestWindowFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frame() {
        WindowFixture f;
        Corvanel& w = f.w();
        QCOMPARE(w.windowTitle(), QString("Corvanel v1.1"));
        QCOMPARE(f.status(), QString("Ready. Drag and drop files or click \"Add Files\""));
        QVERIFY(w.id3v23_radio->isChecked());
        // The version number is the major one, 3 for v2.3, and it has to agree with the radio
        // button checked above.
        QCOMPARE(w.id3_version(), 3);
        QCOMPARE(w.filter_input->placeholderText(),
                 QString("Type to filter files by filename or tags..."));
        // Twelve columns: the checkbox column with an empty header, then the eleven tags.
        QCOMPARE(header_labels(f.table()),
                 QStringList({"", "Filename", "Album Artist", "Artist", "Album", "Disc Number",
                              "Track Number", "Title", "Date", "Genre", "Composer", "Comment"}));
        QCOMPARE(w.save_btn->text(), QString("Save"));
        // The same eleven names as in the header but in the form used as keys, without spaces:
        // "AlbumArtist" here, "Album Artist" there.
        QCOMPARE(w.tag_input_order,
                 QStringList({"Filename", "AlbumArtist", "Artist", "Album", "DiscNumber",
                              "TrackNumber", "Title", "Date", "Genre", "Composer", "Comment"}));
        // The file name is shown among the tags but cannot be typed over or cleared here.
        QVERIFY(w.tag_inputs.value("Filename")->isReadOnly());
        QVERIFY(!w.clear_buttons.contains("Filename"));
        QVERIFY(!QFile::exists(f.settings_path())); // nothing written at start-up
    }

    void menus() {
        WindowFixture f;
        const QList<QAction*> tops = f.w().menuBar()->actions();
        // A failed QCOMPARE leaves the test function, so the indexes 0 to 3 below are not reached
        // with fewer menus.
        QCOMPARE(tops.size(), 4);
        // Save shows its key as text after a tab and not as a shortcut of the action. The window
        // has a QShortcut for Ctrl+S already, and Qt treats the same key on two active shortcuts
        // as ambiguous and triggers neither. Undo, Select All and Deselect All follow the same
        // pattern.
        QCOMPARE(menu_entries(tops[0]->menu()),
                 QStringList({"Add Files... [Ctrl+O]", "Add Folder... [Ctrl+Shift+O]", "---",
                              "Save\tCtrl+S", "---", "Export Tags to CSV...",
                              "Import Tags from CSV...", "Import Tags from Web...", "---",
                              "Remove Selected [Del]", "Clear All", "---", "Exit [Ctrl+Q]"}));
        QCOMPARE(
            menu_entries(tops[1]->menu()),
            QStringList({"Undo\tCtrl+Z", "---", "Select All\tCtrl+A", "Deselect All\tEscape", "---",
                         "Find && Replace...", "Case Convert...", "---", "Add Cover Art..."}));
        QCOMPARE(menu_entries(tops[2]->menu()),
                 QStringList({"Rename Files from Tags...", "Generate Tags from Filename...", "---",
                              "Auto-numbering...", "---", "Fix Text Encoding...", "---",
                              "Strip All Tags...", "Strip RIFF INFO from WAV..."}));
        QCOMPARE(without_access_key(tops[3]->text()), QString("Help"));
        QCOMPARE(menu_entries(tops[3]->menu()), QStringList({"About Corvanel"}));
    }

    // The About box names the release, the rights, and the Qt and TagLib this copy runs on.
    void about_box() {
        WindowFixture f;
        QMenu* help = f.w().menuBar()->actions().value(3)->menu();
        QVERIFY(help);
        help->actions().value(0)->trigger();
        // The prompt is recorded by the fixture, so no box waits for a click.
        QCOMPARE(f.prompts.shown.size(), 1);
        const ScriptedPrompts::Shown& box = f.prompts.shown[0];
        QCOMPARE(box.kind, QString("about"));
        QCOMPARE(box.title, QString("About Corvanel"));
        QString taglib = QStringLiteral(CORVANEL_TAGLIB_VERSION); // as pkg-config names it
        // A version of two parts is brought to three, as the box shows it: "2.0" becomes "2.0.0",
        // while "1.13.1" has two dots and stays.
        if (taglib.count('.') == 1)
            taglib += ".0";
        // The line break after the program version keeps a longer number from passing as a match.
        // qVersion() gives the Qt loaded at run time, which can differ from the one compiled
        // against.
        for (const QString& part :
             {QString("Corvanel " CORVANEL_VERSION "\n"), QString("All rights reserved."),
              QString("Qt %1").arg(qVersion()), QString("TagLib %1").arg(taglib)})
            QVERIFY2(box.text.contains(part), qPrintable(part + " not in: " + box.text));
    }

    void button_row() {
        WindowFixture f;
        Corvanel& w = f.w();
        // The row is reached through the parent of one of its buttons, so that button must sit
        // directly in the widget that owns the layout.
        QLayout* row = w.add_files_btn->parentWidget()->layout();
        QStringList items;
        for (int i = 0; i < row->count(); ++i) {
            QWidget* widget = row->itemAt(i)->widget();
            // A layout item without a widget is the stretch. Of the casts that follow, QLabel must
            // be tried before QFrame because it derives from it; in the other order "ID3v2:" would
            // be listed as a frame. The radio buttons are caught by the button branch.
            if (!widget)
                items << "stretch";
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                items << button->text();
            else if (auto* label = qobject_cast<QLabel*>(widget))
                items << label->text();
            else if (auto* frame = qobject_cast<QFrame*>(widget))
                items << (frame->frameShape() == QFrame::VLine &&
                                  frame->frameShadow() == QFrame::Sunken
                              ? "|"
                              : "frame");
        }
        QCOMPARE(items, QStringList({"Add Files", "Add Folder", "|", "Select All", "Deselect All",
                                     "|", "Move Up", "Move Down", "Clear All", "|", "Undo", "|",
                                     "ID3v2:", "v2.3", "v2.4", "stretch"}));
        // The group's ids are the ID3 version numbers themselves, which lets the checked id be
        // compared with id3_version() after the click.
        QCOMPARE(w.id3_version_group->id(w.id3v23_radio), 3);
        QCOMPARE(w.id3_version_group->id(w.id3v24_radio), 4);
        QVERIFY(w.id3_version_group->exclusive());
        QTest::mouseClick(w.id3v24_radio, Qt::LeftButton);
        QCOMPARE(w.id3_version(), 4);
        QCOMPARE(w.id3_version_group->checkedId(), 4);
        QVERIFY(!w.id3v23_radio->isChecked());
        QVERIFY(w.filter_input->isClearButtonEnabled());
    }

    void table_and_shortcuts() {
        WindowFixture f;
        Corvanel& w = f.w();
        QTableWidget* t = f.table();
        QHeaderView* header = t->horizontalHeader();
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(t->style(), static_cast<QStyle*>(w._checkbox_style));
        QVERIFY(qobject_cast<CenteredCheckboxStyle*>(w._checkbox_style));
        // The style belongs to this table alone. Being the application's style would centre
        // checkboxes everywhere.
        QVERIFY(w._checkbox_style != QApplication::style());
        QCOMPARE(t->columnWidth(0), 30);
        QCOMPARE(t->columnWidth(f.column_of("Disc Number")), 50);
        QCOMPARE(t->columnWidth(f.column_of("Track Number")), 50);
        QCOMPARE(t->horizontalHeaderItem(f.column_of("Disc Number"))->textAlignment(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(t->horizontalHeaderItem(f.column_of("Track Number"))->textAlignment(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
        // Zero means that no alignment was set, so this header follows the view's default. The two
        // narrow number columns are the ones set to the left.
        QCOMPARE(t->horizontalHeaderItem(f.column_of("Title"))->textAlignment(), 0);
        QCOMPARE(header->styleSheet(),
                 QString("QHeaderView::section { background-color: #D6E9F8; font-weight: bold; }"));
        QVERIFY(header->stretchLastSection());
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(t->isSortingEnabled());
        QVERIFY(header->sectionsMovable());
        // The checkbox column has to stay in front even though the other sections can be moved.
        QVERIFY(!header->isFirstSectionMovable());
        QVERIFY(w.acceptDrops());

        QStringList shortcuts;
        // Each entry joins the key and its reach, such as "Ctrl+F window".
        for (QShortcut* s : w.findChildren<QShortcut*>())
            shortcuts << s->key().toString() + (s->context() == Qt::ApplicationShortcut
                                                    ? " application"
                                                : s->context() == Qt::WindowShortcut ? " window"
                                                                                     : " other");
        // Sorting frees the comparison from the order in which the window creates its shortcuts.
        shortcuts.sort();
        QCOMPARE(shortcuts, QStringList({"Ctrl+A window", "Ctrl+F window", "Ctrl+S window",
                                         "Ctrl+Z application", "Esc window"}));
    }

    void growing_window_gives_the_height_to_the_table() {
        WindowFixture f;
        Corvanel& w = f.w();
        // The usual first size: the test screen is smaller, and there the window starts
        // smaller, with the editor scrolled.
        w.resize(1200, 900);
        // Waits until the layout has settled and the pane is exactly as high as the editor, so
        // nothing is scrolled. The heights taken next are valid only from that point.
        QTRY_COMPARE(w.editor_splitter->widget(1)->height(), w.tag_editor_widget->height());
        const int panel = w.tag_editor_widget->height();
        const int table = f.table()->height();
        QCOMPARE(w.tag_editor_widget->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(w.tag_editor_widget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // Of the 150 extra pixels of height the table must get all and the editor none.
        w.resize(w.width() + 100, w.height() + 150);
        QTRY_COMPARE(f.table()->height(), table + 150);
        QCOMPARE(w.tag_editor_widget->height(), panel);
        // Checked after both resizes, so that the panel is not left with its painting switched
        // off.
        QVERIFY(w.tag_editor_widget->updatesEnabled());
        // The change is counted from the enlarged window: 150 more and then 250 less leaves the
        // table 100 below its starting height.
        w.resize(w.width() - 100, w.height() - 250);
        QTRY_COMPARE(f.table()->height(), table - 100);
        QCOMPARE(w.tag_editor_widget->height(), panel);
        QVERIFY(w.tag_editor_widget->updatesEnabled());
    }

    void settings_errors_are_printed() {
        {
            WindowFixture f(false);
            fixtures::write(f.settings_path(), "{tag_order: nope");
            // Capturing starts before the window is built, since that is when the settings are
            // read. Being declared after the fixture, it also ends first.
            CapturedStdout out;
            f.make_window();
            QVERIFY2(out.text().startsWith("Error loading settings: "), qPrintable(out.text()));
            // One line break means one message, so the broken file is not reported twice.
            QCOMPARE(out.text().count('\n'), 1);
            // The eleven default names are in place despite the unreadable file.
            QCOMPARE(f.w().tag_order.size(), 11);
        }
        {
            // A value that is not a list of texts: the same line, and the default order.
            WindowFixture f(false);
            // This is valid JSON, so parsing succeeds and the check of the value's type has to
            // catch it.
            fixtures::write(f.settings_path(), R"({"tag_order": "Title"})");
            CapturedStdout out;
            f.make_window();
            QVERIFY2(out.text().startsWith("Error loading settings: "), qPrintable(out.text()));
            QCOMPARE(f.table()->columnCount(), 12);
        }
        {
            // A settings file in a folder that does not exist cannot be written; the order
            // dragged to stays for the run.
            WindowFixture f(false);
            // Builds the window directly in order to give it a settings path other than the
            // fixture's own.
            f.window = std::make_unique<Corvanel>(nullptr, f.ws.file("missing/settings.json"));
            f.window->show();
            QHeaderView* header = f.table()->horizontalHeader();
            // Begins after the start-up, so the first text captured comes from the drag.
            CapturedStdout out;
            // moveSection() takes visual positions while column_of() gives a logical column, hence
            // the conversion on both sides.
            header->moveSection(header->visualIndex(f.column_of("Artist")),
                                header->visualIndex(f.column_of("Album Artist")));
            QVERIFY2(out.text().startsWith("Error saving settings: "), qPrintable(out.text()));
            QCOMPARE(f.w().tag_order.mid(0, 3), QStringList({"Filename", "Artist", "AlbumArtist"}));
        }
    }

    void settings_order_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("labels");
        // The list chooses the columns as well as their order: tags it leaves out get no column.
        // The checkbox column comes first without being listed.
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
        // The file must be in place before make_window(), which reads it.
        fixtures::write(f.settings_path(), settings);
        f.make_window();
        QCOMPARE(header_labels(f.table()), labels);
    }

    void column_drag_is_saved_and_used_at_next_start() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        QHeaderView* header = f.table()->horizontalHeader();
        // Taken before the drag and still valid after it, because moving a section changes its
        // visual position but not its logical index.
        const int artist = f.column_of("Artist");
        header->moveSection(header->visualIndex(artist),
                            header->visualIndex(f.column_of("Album Artist")));
        // Dragging Filename to the far right is not recorded: it is always first.
        header->moveSection(header->visualIndex(1), header->count() - 1);
        // Read straight after the drags, so the order must be saved at once and not when the
        // window closes.
        const QByteArray written = fixtures::read(f.settings_path());
        // Fixes the layout of the file too: two spaces per level and one name per line. Filename
        // still leads although it was dragged away.
        QVERIFY(written.startsWith("{\n  \"tag_order\": [\n    \"Filename\",\n    \"Artist\",\n"
                                   "    \"AlbumArtist\",\n"));
        QVERIFY(!written.endsWith("\n"));
        // Values stay under their own headers during the run.
        QCOMPARE(f.cell(0, artist), QString("Fixture Artist"));

        // The old window is gone before the new one starts, so the order can have come from
        // nowhere but the file.
        f.window.reset();
        f.make_window();
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        // After the restart the saved order is the logical order: Artist is now column 2 and Album
        // Artist column 3, without any moved section.
        QCOMPARE(header_labels(f.table()).mid(0, 4),
                 QStringList({"", "Filename", "Artist", "Album Artist"}));
        // The values have moved along with their headers, as the two different texts show.
        QCOMPARE(f.cell(0, 2), QString("Fixture Artist"));
        QCOMPARE(f.cell(0, 3), QString("Fixture Band"));
        // The fields of the editor follow the same saved order as the table.
        QCOMPARE(f.w().tag_input_order.mid(0, 3),
                 QStringList({"Filename", "Artist", "AlbumArtist"}));
    }

    void shortcuts_in_the_filter_box() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        f.click_row(0);
        // An edit that is not saved yet. It gives the window something to undo, which Ctrl+Z in
        // the filter box must not touch.
        f.field("Title")->setText("filtered save");
        f.w().filter_input->setFocus();
        QTest::keyClicks(f.w().filter_input, "zz");
        // Ctrl+Z there is the box's own text undo, Ctrl+S the window's save.
        QTest::keyClick(f.w().filter_input, Qt::Key_Z, Qt::ControlModifier);
        // The box has lost typed text while the edited title is unchanged, so the key went to the
        // box and not to the window's undo.
        QVERIFY(f.w().filter_input->text() != "zz");
        QCOMPARE(f.w().current_file->get_tag("title"), QString("filtered save"));
        QTest::keyClick(f.w().filter_input, Qt::Key_S, Qt::ControlModifier);
        // The save works with the focus still in the filter box, and it uses the default ID3
        // version.
        QCOMPARE(f.status(), QString("Saved: a.mp3 (ID3: v2.3)"));
    }
};

QTEST_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
