// Column copy and paste of the file table, and the "Copy from" entries of the artist fields.
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>

namespace {

// A null menu gives an empty list, so a column without any menu can be compared with an empty list
// of entries just like the others.
QStringList texts(QMenu* menu) {
    QStringList out;
    if (menu)
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? "---" : a->text());
    return out;
}

// The text must match in full, count included, as in "Copy All Title (3)"; otherwise the result is
// null. The action belongs to the menu, so it may be used only while that menu is alive.
QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// One file of each format, titles and artists set per file.
QStringList load_formats(WindowFixture& f, const QStringList& titles) {
    // Both lists are read with the same index and must stay in step. Index 0 gives a.mp3, 1 gives
    // b.flac, 2 gives c.m4a and 3 gives d.wav; after that the formats start over.
    const QStringList fixtures = {"tagged.mp3", "tagged.flac", "aac.m4a", "tagged.wav"};
    const QStringList exts = {"mp3", "flac", "m4a", "wav"};
    QStringList paths;
    for (int i = 0; i < titles.size(); ++i) {
        paths << f.ws.copy(fixtures[i % 4], QString("%1.%2").arg(QChar('a' + i)).arg(exts[i % 4]));
        // The title goes to disk before load_files runs, so the window reads it as part of the
        // file and not as an unsaved edit.
        write_tags(paths.last(), {{"title", titles[i]}});
    }
    f.w().load_files(paths);
    return paths;
}

} // namespace

// Covers the two ways values move between fields: whole columns through the system clipboard, and
// one artist field into another through its context menu. Most tests load small files of mixed
// formats, ask the window for a menu or call its copy or paste method, then compare the clipboard,
// the status line, the table and the tags on disk. Questions the window asks are answered from
// f.prompts.answers, which has to be filled before the action that asks.
class TestClipboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and again for each data row. The clipboard
    // outlives a WindowFixture, so text left by one test would otherwise enable the paste entry in
    // the next.
    void init() { QApplication::clipboard()->clear(); }

    void column_menus_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("file name: copy only") << "Filename" << QStringList{"Copy All Filename (3)"};
        QTest::newRow("artist") << "Artist"
                                << QStringList{"Copy All Artist (3)", "Paste into All Artist (3)"};
        QTest::newRow("title") << "Title"
                               << QStringList{"Copy All Title (3)", "Paste into All Title (3)"};
        QTest::newRow("composer") << "Composer"
                                  << QStringList{"Copy All Composer (3)",
                                                 "Paste into All Composer (3)"};
        QTest::newRow("album: none") << "Album" << QStringList{};
        QTest::newRow("genre: none") << "Genre" << QStringList{};
        QTest::newRow("album artist: none") << "Album Artist" << QStringList{};
        // An empty name stands for logical column 0, the check boxes, which column_menus does not
        // look up by heading.
        QTest::newRow("check boxes: none") << "" << QStringList{};
    }
    void column_menus() {
        QFETCH(QString, column);
        QFETCH(QStringList, entries);
        WindowFixture f;
        load_formats(f, {"x", "y", "z"});
        const int logical = column.isEmpty() ? 0 : f.column_of(column);
        // Without this check a misspelt heading could pass in the rows that expect no entries,
        // since an unknown column may have no menu either.
        QVERIFY(logical >= 0);
        std::unique_ptr<QMenu> menu = f.w()._column_menu(logical);
        QCOMPARE(texts(menu.get()), entries);
        if (entries.size() == 2) {
            // The clipboard is empty: only the copy entry is enabled.
            QVERIFY(menu->actions()[0]->isEnabled());
            QVERIFY(!menu->actions()[1]->isEnabled());
            QApplication::clipboard()->setText("v");
            // Asks for a new menu, as the one above was made while the clipboard was still empty.
            QVERIFY(f.w()._column_menu(logical)->actions()[1]->isEnabled());
        }
    }

    void menus_follow_the_logical_column_after_a_drag() {
        WindowFixture f;
        load_formats(f, {"x"});
        const int title = f.column_of("Title");
        QHeaderView* header = f.table()->horizontalHeader();
        // moveSection works with visual positions, so the logical index is translated first. The
        // move leaves the logical index as it was, and the menu has to go by that and not by the
        // place on screen.
        header->moveSection(header->visualIndex(title), 2);
        QCOMPARE(texts(f.w()._column_menu(title).get()).value(0), QString("Copy All Title (1)"));
    }

    void no_files_disables_everything() {
        WindowFixture f;
        // With text on the clipboard, the paste entry can be disabled only because no files are
        // loaded.
        QApplication::clipboard()->setText("v");
        std::unique_ptr<QMenu> menu = f.w()._column_menu(f.column_of("Artist"));
        QCOMPARE(texts(menu.get()),
                 (QStringList{"Copy All Artist (0)", "Paste into All Artist (0)"}));
        QVERIFY(!menu->actions()[0]->isEnabled());
        QVERIFY(!menu->actions()[1]->isEnabled());
    }

    void right_click_opens_the_menu_of_that_column() {
        WindowFixture f;
        load_formats(f, {"x", "y"});
        QStringList shown;
        // Notes the entries before closing the popup. When no popup is open it does nothing, so
        // shown stays empty.
        const auto close_popup = [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = texts(menu);
                menu->close();
            }
        };
        const QRect cell = f.table()->visualItemRect(f.table()->item(1, f.column_of("Artist")));
        // The timer has to be started before the call. An open menu runs its own event loop, where
        // the timer fires and closes it; started afterwards, it would come too late to let the
        // call return.
        QTimer::singleShot(0, close_popup);
        f.w()._on_table_context_menu(cell.center());
        QCOMPARE(shown, (QStringList{"Copy All Artist (2)", "Paste into All Artist (2)"}));

        // Emptied so that the entries of the first menu cannot be taken for those of a second one.
        shown.clear();
        QTimer::singleShot(0, close_popup);
        // Two rows do not reach the bottom of the viewport, so this point lies below the last
        // cell.
        f.w()._on_table_context_menu(QPoint(1, f.table()->viewport()->height() - 1)); // no cell
        // With no menu there is no inner event loop, so the waiting timer gets its turn here,
        // before the result is checked.
        QCoreApplication::processEvents();
        QVERIFY(shown.isEmpty());
    }

    void copy_column_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("status");
        // When all files share one value it is copied once, not three times, and the status line
        // quotes the value instead of a count.
        QTest::newRow("one shared value") << QStringList{"Same", "Same", "Same"} << "Title"
                                          << "Same"
                                          << "Copied Title: Same";
        // The empty title keeps its line, so line n still belongs to file n when the text is
        // pasted back.
        QTest::newRow("one line per file") << QStringList{"One", "", "Three"} << "Title"
                                           << "One\n\nThree"
                                           << "Copied 3 Title value(s) to clipboard";
        QTest::newRow("file names") << QStringList{"x", "y"} << "Filename"
                                    << "a.mp3\nb.flac"
                                    << "Copied 2 Filename value(s) to clipboard";
        // The line break inside a value is copied as it is. Two values make three lines here, and
        // the status line counts the values.
        QTest::newRow("a value across two lines") << QStringList{"first\nsecond", "x"} << "Title"
                                                  << "first\nsecond\nx"
                                                  << "Copied 2 Title value(s) to clipboard";
    }
    void copy_column() {
        QFETCH(QStringList, titles);
        QFETCH(QString, column);
        QFETCH(QString, clipboard);
        QFETCH(QString, status);
        WindowFixture f;
        load_formats(f, titles);
        // Rows the filter hides are copied too.
        f.w().filter_input->setText("no row matches this");
        // The menu is a temporary that lives until the end of this whole statement, so the action
        // is still valid when trigger() runs. Keeping the action in a variable and triggering it
        // in a later statement would use a deleted object.
        entry(f.w()._column_menu(f.column_of(column)).get(),
              QString("Copy All %1 (%2)").arg(column).arg(titles.size()))
            ->trigger();
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(f.status(), status);
    }

    void copying_empty_values_leaves_nothing_to_paste() {
        WindowFixture f;
        f.load(copies({{"untagged.mp3", "a.mp3"}, {"untagged.flac", "b.flac"}}));
        QApplication::clipboard()->setText("old");
        // Both values are empty and therefore equal, so this takes the path of one shared value:
        // the clipboard text becomes empty, replacing "old", and nothing follows the colon in the
        // status line.
        f.w()._copy_column_values("Composer", "composer");
        QCOMPARE(QApplication::clipboard()->text(), QString());
        QCOMPARE(f.status(), QString("Copied Composer: "));
        QVERIFY(!f.w()._column_menu(f.column_of("Composer"))->actions()[1]->isEnabled());
    }

    void paste_one_line_per_file_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("written");
        // An empty line is a value of its own: it empties the tag of the second file and does not
        // move "b" up to it.
        QTest::newRow("empty line removes the tag") << "a\n\nb" << QStringList{"a", "", "b"};
        // The last line break ends the third line and does not begin a fourth. Three lines for
        // three files match, so no question is asked.
        QTest::newRow("trailing break asks nothing") << "a\nb\nc\n" << QStringList{"a", "b", "c"};
        // CR LF counts as one break, not two, and U+2028 counts as a break as well. The UTF-16
        // literal passes that character on without depending on how narrow strings are decoded.
        QTest::newRow("CR LF and line separator")
            << QString::fromUtf16(u"a\r\nb\u2028c") << QStringList{"a", "b", "c"};
        QTest::newRow("spaces trimmed") << " a \n\tb\nc  " << QStringList{"a", "b", "c"};
    }
    void paste_one_line_per_file() {
        QFETCH(QString, clipboard);
        QFETCH(QStringList, written);
        WindowFixture f;
        const QStringList paths = load_formats(f, {"t1", "t2", "t3"});
        QApplication::clipboard()->setText(clipboard);
        entry(f.w()._column_menu(f.column_of("Title")).get(), "Paste into All Title (3)")
            ->trigger();
        // As many lines as files: the paste must run without asking or reporting anything in a
        // box.
        QVERIFY(f.prompts.boxes().isEmpty());
        QCOMPARE(f.status(), QString("Pasted 3 value(s) into Title"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(on_disk(paths[i], "title"), written[i]);
            QCOMPARE(f.cell(i, f.column_of("Title")), written[i]);
        }
        // The whole paste is one undo step, so a single undo() brings back all three titles.
        QCOMPARE(f.w().undo_stack.back().description, QString("Paste Title (3 files)"));
        f.w().undo();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(on_disk(paths[i], "title"), QString("t%1").arg(i + 1));
    }

    void line_count_mismatch_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("titles");
        const QStringList untouched = {"t1", "t2", "t3", "t4"};
        // One line for four files goes into the first file only. It is not repeated for the
        // others, and their titles are left alone, not emptied.
        QTest::newRow("one value, four files, yes")
            << "Only" << int(QMessageBox::Yes)
            << "Clipboard has 1 line(s) but 4 file(s) are loaded.\n\nPaste the first 1 line(s)?"
            << QStringList{"Only", "t2", "t3", "t4"};
        QTest::newRow("one value, four files, no")
            << "Only" << int(QMessageBox::No)
            << "Clipboard has 1 line(s) but 4 file(s) are loaded.\n\nPaste the first 1 line(s)?"
            << untouched;
        QTest::newRow("six lines, four files")
            << "1\n2\n3\n4\n5\n6" << int(QMessageBox::Yes)
            << "Clipboard has 6 line(s) but 4 file(s) are loaded.\n\nPaste the first 4 line(s)?"
            << QStringList{"1", "2", "3", "4"};
    }
    void line_count_mismatch() {
        QFETCH(QString, clipboard);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, titles);
        WindowFixture f;
        const QStringList paths = load_formats(f, {"t1", "t2", "t3", "t4"});
        QApplication::clipboard()->setText(clipboard);
        // Queued before the paste, because the question comes up while _paste_column_values is
        // still running.
        f.prompts.answers.push_back(QMessageBox::StandardButton(answer));
        f.w()._paste_column_values("Title", "title");
        QCOMPARE(f.prompts.box_lines().value(0), "question|Line Count Mismatch|" + question);
        const auto q = f.prompts.boxes().value(0);
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so pressing Enter without reading does not overwrite tags with
        // lines that may not match the files.
        QCOMPARE(q.default_button, QMessageBox::No);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(on_disk(paths[i], "title"), titles[i]);
        // After a No nothing was written, so there must be no undo step either.
        QCOMPARE(f.w().undo_stack.size(), size_t(answer == QMessageBox::Yes ? 1 : 0));
    }

    void paste_failures_are_reported_and_the_rest_written() {
        WindowFixture f;
        const QStringList paths = load_formats(f, {"t1", "t2", "t3"});
        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QApplication::clipboard()->setText("A\nB\nC");
        // The locked file is the middle one, so the test also shows that the run goes on to the
        // third file after a failure.
        f.w()._paste_column_values("Artist", "artist");
        QCOMPARE(f.prompts.box_lines().value(0),
                 QString("warning|Paste Completed with Errors|Pasted 2 of 3 value(s).\n\n"
                         "Errors:\nb.flac: Permission denied: '%1'")
                     .arg(paths[1]));
        QCOMPARE(on_disk(paths[0], "artist"), QString("A"));
        QCOMPARE(on_disk(paths[1], "artist"), QString("Fixture Artist"));
        QCOMPARE(on_disk(paths[2], "artist"), QString("C"));
        // The row of the failed file shows what is on disk, not the "B" that could not be written.
        QCOMPARE(f.cell(1, f.column_of("Artist")), QString("Fixture Artist"));
    }

    void failed_paste_into_the_edited_file_keeps_the_typing() {
        WindowFixture f;
        const QStringList paths = load_formats(f, {"t1", "t2"});
        f.click_row(1);
        // Typed but not saved, so the file being edited has a pending change when the paste
        // reaches it.
        f.field("Album")->setText("Typed Album");
        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QApplication::clipboard()->setText("P1\nP2");
        f.w()._paste_column_values("Title", "title");
        // The file is made writable again only after the paste has failed, so that save_tags()
        // below can succeed.
        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(f.prompts.boxes().value(0).title, QString("Paste Completed with Errors"));
        // The pasted title did not reach the disk; the typed album was not saved either and
        // stays pending, in the field, the row and the file in memory alike.
        QCOMPARE(f.cell(1, f.column_of("Title")), QString("t2"));
        QCOMPARE(f.field("Title")->text(), QString("t2"));
        QCOMPARE(f.field("Album")->text(), QString("Typed Album"));
        QCOMPARE(f.cell(1, f.column_of("Album")), QString("Typed Album"));
        QVERIFY(f.w()._unsaved_changes);
        f.w().save_tags();
        QCOMPARE(on_disk(paths[1], "album"), QString("Typed Album"));
        // This save would also write a pasted "P2" left behind in memory. Finding "t2" on disk
        // shows that the failed value was taken back while the typed album was kept.
        QCOMPARE(on_disk(paths[1], "title"), QString("t2"));
    }

    void paste_writes_pending_edits_of_the_current_file() {
        WindowFixture f;
        const QStringList paths = load_formats(f, {"t1", "t2"});
        f.click_row(1);
        f.field("Album")->setText("Typed Album");
        QApplication::clipboard()->setText("P1\nP2");
        f.w()._paste_column_values("Title", "title");
        // Writing the pasted title saves the pending album along with it, so afterwards the editor
        // has nothing left to save.
        QCOMPARE(on_disk(paths[1], "album"), QString("Typed Album"));
        QCOMPARE(on_disk(paths[1], "title"), QString("P2"));
        QCOMPARE(f.field("Title")->text(), QString("P2"));
        QVERIFY(!f.w()._unsaved_changes);
    }

    void copy_from_entries_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("entries");
        // Each artist field offers the other two and never itself. The entries use the internal
        // name "AlbumArtist", without the space that the column heading has.
        QTest::newRow("album artist")
            << "AlbumArtist" << QStringList{"Copy from Composer", "Copy from Artist"};
        QTest::newRow("artist") << "Artist"
                                << QStringList{"Copy from Composer", "Copy from AlbumArtist"};
        QTest::newRow("composer") << "Composer"
                                  << QStringList{"Copy from Artist", "Copy from AlbumArtist"};
    }
    void copy_from_entries() {
        QFETCH(QString, field);
        QFETCH(QStringList, entries);
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        std::unique_ptr<QMenu> menu = f.w()._copy_from_menu(f.field(field), field);
        const QStringList all = texts(menu.get());
        // The two entries, a separator, then the field's own editing entries.
        QCOMPARE(all.mid(0, 3), entries + QStringList{"---"});
        // createStandardContextMenu() hands its menu over to the caller, hence the unique_ptr. It
        // is made for the same field in the same state, so the entries have to be equal.
        std::unique_ptr<QMenu> standard(f.field(field)->createStandardContextMenu());
        QCOMPARE(all.mid(3), texts(standard.get()));
    }

    void copy_from_counts_as_typing() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        f.click_row(0);
        // The artist is changed in the field only. Copying must take this text and not the artist
        // still stored in the file.
        f.field("Artist")->setText("Soloist");
        std::unique_ptr<QMenu> menu = f.w()._copy_from_menu(f.field("Composer"), "Composer");
        entry(menu.get(), "Copy from Artist")->trigger();
        QCOMPARE(f.field("Composer")->text(), QString("Soloist"));
        QCOMPARE(f.cell(0, f.column_of("Composer")), QString("Soloist"));
        QVERIFY(f.w()._unsaved_changes);
        // Copying between fields is an unsaved edit: the field and the row change, the file does
        // not until it is saved.
        QCOMPARE(on_disk(path, "composer"), QString("Fixture Composer"));

        f.field("Artist")->clear();
        // The menu is made again after the Artist field was emptied, since its entries depend on
        // what the fields hold at that time. An empty source is disabled, as copying it would only
        // wipe the target.
        menu = f.w()._copy_from_menu(f.field("AlbumArtist"), "AlbumArtist");
        QVERIFY(!entry(menu.get(), "Copy from Artist")->isEnabled());
        QVERIFY(entry(menu.get(), "Copy from Composer")->isEnabled());
    }

    void copy_from_in_batch_mode() {
        WindowFixture f;
        const QStringList paths = {f.ws.copy("tagged.mp3", "a.mp3"),
                                   f.ws.copy("tagged.flac", "b.flac")};
        // Gives the two files different artists, so the batch editor has no common value to show
        // for that field.
        write_tags(paths[1], {{"artist", "Someone Else"}});
        f.w().load_files(paths);
        f.w().select_all_files();
        QCOMPARE(f.field("Artist")->placeholderText(), QString("<mixed>"));
        std::unique_ptr<QMenu> menu = f.w()._copy_from_menu(f.field("AlbumArtist"), "AlbumArtist");
        // A mixed field shows only a placeholder and has no text, so there is nothing to copy from
        // it.
        QVERIFY(!entry(menu.get(), "Copy from Artist")->isEnabled());
        entry(menu.get(), "Copy from Composer")->trigger();
        // The copied field must be marked as modified just like a typed one; that mark tells the
        // batch run which tags were changed.
        QVERIFY(f.w().batch_modified_tags.contains("AlbumArtist"));
        // Applying to several files asks for confirmation first, so the Yes has to be waiting
        // before the call.
        f.prompts.answers.push_back(QMessageBox::Yes);
        f.w().apply_to_selected_files();
        for (const QString& p : paths)
            QCOMPARE(on_disk(p, "albumartist"), QString("Fixture Composer"));
        // The mixed artist was not modified, so each file keeps its own.
        QCOMPARE(on_disk(paths[1], "artist"), QString("Someone Else"));
    }

    void copy_from_a_field_marked_for_clearing_is_disabled() {
        WindowFixture f;
        f.w().load_files({f.ws.copy("tagged.mp3", "a.mp3"), f.ws.copy("tagged.flac", "b.flac")});
        f.w().select_all_files();
        f.w().toggle_clear_tag("Composer");
        // This text is a marker and not a value. If it could be copied, the literal "[CLEAR]"
        // would end up in the album artist field.
        QCOMPARE(f.field("Composer")->text(), QString("[CLEAR]"));
        std::unique_ptr<QMenu> menu = f.w()._copy_from_menu(f.field("AlbumArtist"), "AlbumArtist");
        QVERIFY(!entry(menu.get(), "Copy from Composer")->isEnabled());
        // Both fixtures hold the same artist, so this source has a real common value and stays
        // enabled.
        QVERIFY(entry(menu.get(), "Copy from Artist")->isEnabled());
    }
};

QTEST_MAIN(TestClipboard)
#include "test_clipboard.moc"
