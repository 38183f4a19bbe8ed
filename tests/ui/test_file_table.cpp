// Loading files into the list, the table's rows and cells, header sorting and the ways in.
#include "model/audio_paths.h"
#include "ui/table_scroll.h"
#include "window_fixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

// Brings files in through load_files, drops and the add dialogs, then checks the table rows
// against the window's audio_files list. The two must keep the same order, because a row number is
// also used as an index into that list. Many results are read from the status line, which counts
// files added, the total and those skipped. Dialog answers and cancel points are set on the
// fixture before the call that uses them.
class TestFileTable : public QObject {
    Q_OBJECT

    static void drop(Corvanel& w, const QList<QUrl>& urls) {
        // The events keep a pointer to this object, so it has to outlive both sends.
        QMimeData data;
        data.setUrls(urls);
        // Qt delivers a drop only to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent runs the handler before it returns, which lets callers check the status line
        // straight away.
        QApplication::sendEvent(&w, &event);
    }

private Q_SLOTS:
    // Names sort by numeric value within one load, so t2 comes before t10. A later load goes after
    // what is there without a new sort: t3 ends up behind t10.
    void natural_order_then_appended() {
        WindowFixture f;
        f.load(copies(
            {{"untagged.mp3", "t10.mp3"}, {"untagged.mp3", "t2.mp3"}, {"untagged.mp3", "t1.mp3"}}));
        QCOMPARE(f.names_in_table(), QStringList({"t1.mp3", "t2.mp3", "t10.mp3"}));
        f.load(copies({{"untagged.mp3", "t3.mp3"}}));
        QCOMPARE(f.names_in_table(), QStringList({"t1.mp3", "t2.mp3", "t10.mp3", "t3.mp3"}));
        QCOMPARE(f.names_in_list(), f.names_in_table());
        QCOMPARE(f.status(), QString("Loaded 1 files (Total: 4)"));
        // Section -1 means that no column is marked as sorted; the load order is not a header
        // sort.
        QCOMPARE(f.table()->horizontalHeader()->sortIndicatorSection(), -1);
        // Each row carries its file's path.
        QCOMPARE(f.table()->item(3, 1)->data(Qt::UserRole).toString(), f.ws.file("t3.mp3"));
    }

    // Counts in the status bar; audio files that would not open are listed with the reason.
    void counts_in_status_data() {
        QTest::addColumn<QStringList>("extra"); // paths beside the one good file, in ws
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("report"); // "": none
        // A path already in the list counts neither as loaded nor as skipped, and it raises no
        // box.
        QTest::newRow("already present") << QStringList{"good.mp3"} << "Loaded 0 files (Total: 1)"
                                         << "";
        // The report ends after "not_audio.mp3: " because it is matched as a prefix, which leaves
        // the wording of the reason open.
        QTest::newRow("corrupt mp3 skipped")
            << QStringList{"not_audio.mp3"}
            << "Loaded 1 files (Total: 2) / Skipped 1 unsupported files"
            << "1 audio files could not be opened.\n\nErrors:\nnot_audio.mp3: ";
        // A missing file and a non-audio file both count as skipped but open no box; the empty
        // path is not counted at all.
        QTest::newRow("missing and foreign skipped, empty ignored")
            << QStringList{"missing.flac", "cover.jpg", ""}
            << "Loaded 1 files (Total: 2) / Skipped 2 unsupported files"
            << "";
        // The repeated FLAC is counted and listed twice, giving four skipped, since a file that
        // failed to open is not remembered as present. The report goes by name, not by the order
        // given: both FLAC lines come before the M4A although the WAV was passed first.
        QTest::newRow("corrupt files of every kind, one given twice")
            << QStringList{"not_audio.wav", "not_audio.flac", "not_audio.m4a", "not_audio.flac"}
            << "Loaded 1 files (Total: 2) / Skipped 4 unsupported files"
            << "4 audio files could not be opened.\n\nErrors:\nnot_audio.flac: not a valid FLAC "
               "file\nnot_audio.flac: not a valid FLAC file\nnot_audio.m4a: ";
    }
    void counts_in_status() {
        QFETCH(QStringList, extra);
        QFETCH(QString, status);
        QFETCH(QString, report);
        WindowFixture f;
        f.load(copies({{"untagged.mp3", "good.mp3"}}));
        // This copy is the one new good file, which is why the rows with bad paths expect one
        // loaded and a total of 2.
        QStringList paths{f.ws.copy("tagged.flac")};
        // The "already present" row replaces the list, so nothing new is passed. Otherwise an
        // empty entry stays empty, a name found among the fixtures is copied in, and an unknown
        // name becomes a workspace path with no file behind it.
        if (extra == QStringList{"good.mp3"})
            paths = QStringList{f.ws.file("good.mp3")};
        else
            for (const QString& e : extra)
                paths << (e.isEmpty()                        ? QString()
                          : QFile::exists(fixtures::path(e)) ? f.ws.copy(e)
                                                             : f.ws.file(e));
        f.w().load_files(paths);
        QCOMPARE(f.status(), status);
        const QStringList boxes = f.prompts.box_lines();
        QCOMPARE(boxes.size(), report.isEmpty() ? 0 : 1);
        if (!report.isEmpty())
            QVERIFY2(boxes[0].startsWith("warning|Files Not Loaded|" + report),
                     qPrintable(boxes[0]));
    }

    void cells_show_tags_with_long_comment_cut() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        Corvanel& w = f.w();
        QCOMPARE(f.cell(0, f.column_of("Title")), QString("Fixture Title"));
        QCOMPARE(f.cell(0, f.column_of("Album Artist")), QString("Fixture Band"));
        QCOMPARE(f.table()->item(0, f.column_of("Track Number"))->textAlignment(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(f.cell(1, f.column_of("Title")), QString());
        // 27 x and 4 y make 31 characters. The cell keeps the first 27 and adds three dots, 30 in
        // all, while the tag itself stays whole.
        w.audio_files[1]->set_tag("comment", QString(27, 'x') + "yyyy");
        // Setting a tag on the file object is followed by an explicit refresh of its row, which
        // rewrites the cells.
        w._update_row_in_table(w.audio_files[1].get());
        QCOMPARE(f.cell(1, f.column_of("Comment")), QString(27, 'x') + "...");
        QCOMPARE(f.table()->columnWidth(0), 30);
        QCOMPARE(f.table()->columnWidth(f.column_of("Disc Number")), 50);
    }

    void header_sort_keeps_list_in_step() {
        WindowFixture f;
        f.load(copies(
            {{"untagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}, {"untagged.mp3", "c.mp3"}}));
        Corvanel& w = f.w();
        // Given to a, b and c in turn. Tags compare as text, so "1" < "10" < "2" and the order
        // becomes c, b, a; a numeric sort would give c, a, b.
        const QStringList numbers{"2", "10", "1"};
        for (int i = 0; i < 3; ++i) {
            w.audio_files[size_t(i)]->set_tag("tracknumber", numbers[i]);
            w._update_row_in_table(w.audio_files[size_t(i)].get());
        }
        const int track = f.column_of("Track Number");
        QHeaderView* header = f.table()->horizontalHeader();
        // Header sections are painted on the viewport, so the click goes there, at a point just
        // inside the track column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(track) + 10, 5));
        // Polls with the event loop running, so the sort may finish after the click has returned.
        QTRY_COMPARE(f.names_in_list(), QStringList({"c.mp3", "b.mp3", "a.mp3"})); // 1, 10, 2
        QCOMPARE(f.names_in_table(), f.names_in_list());

        // Selecting the first row edits the file shown there; a new value that would sort
        // elsewhere leaves the row in place.
        f.click_row(0);
        // Row 0 was a.mp3 before the sort. Getting c.mp3 shows that the list was reordered along
        // with the table; otherwise the editor would open, and later save, the wrong file.
        QCOMPARE(w.current_file->filename, QString("c.mp3"));
        f.field("TrackNumber")->setText("99");
        QCOMPARE(f.cell(0, track), QString("99"));
        // As text "99" belongs after "2", at the bottom. If the row moved during typing, the table
        // and the list would no longer match.
        QCOMPARE(f.names_in_table(), QStringList({"c.mp3", "b.mp3", "a.mp3"}));
        QCOMPARE(header->sortIndicatorSection(), track);

        // The check-box column's header changes nothing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, 5));
        // Gives a delayed sort time to run, so the comparisons below cannot pass merely by being
        // early.
        QTest::qWait(10);
        QCOMPARE(f.names_in_table(), QStringList({"c.mp3", "b.mp3", "a.mp3"}));
        QCOMPARE(f.names_in_list(), f.names_in_table());
    }

    void drop_collects_paths() {
        WindowFixture f;
        QDir(f.ws.root()).mkpath("album");
        f.ws.copy("untagged.mp3", "album/01.mp3");
        f.ws.copy("tagged.flac", "album/02.flac");
        f.ws.copy("cover.jpg", "album/cover.jpg");
        fixtures::write(f.ws.file("album/notes.txt"), "x");
        // Both audio files load. The image and the text file found inside the folder are passed
        // over without being counted as skipped.
        drop(f.w(), {QUrl::fromLocalFile(f.ws.file("album"))});
        QCOMPARE(f.status(), QString("Loaded 2 files (Total: 2)"));
        // An image dropped on its own reaches the loader and is counted as skipped.
        drop(f.w(), {QUrl::fromLocalFile(f.ws.file("album/cover.jpg"))});
        QCOMPARE(f.status(), QString("Loaded 0 files (Total: 2) / Skipped 1 unsupported files"));
        // Foreign URLs are passed over; nothing usable at all still reports.
        drop(f.w(), {QUrl("http://example.invalid/x.mp3"),
                     QUrl::fromLocalFile(f.ws.file("nothing-here.mp3"))});
        // A dropped path that does not exist is left out before loading, so it is not counted as
        // skipped, while load_files given a missing path does count it.
        QCOMPARE(f.status(), QString("Loaded 0 files (Total: 2)"));
    }

    void drag_without_urls_is_ignored() {
        WindowFixture f;
        QMimeData data;
        data.setText("just text");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // Accepted beforehand, so that the refusal checked below has to come from the window's
        // handler.
        enter.setAccepted(true);
        QApplication::sendEvent(&f.w(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void drop_falls_back_to_the_url_text() {
        WindowFixture f;
        f.ws.copy("untagged.mp3", "a b.mp3");
        // The local path of this URL is "/a b.mp3", which does not exist; the text after
        // "file:///", decoded, names the file relative to the working folder.
        const QString before = QDir::currentPath();
        // The working folder belongs to the whole process, so it is put back before the checks: a
        // failing QCOMPARE returns from the test at once.
        QVERIFY(QDir::setCurrent(f.ws.root()));
        drop(f.w(), {QUrl("file:///a%20b.mp3")});
        QDir::setCurrent(before);
        QCOMPARE(f.status(), QString("Loaded 1 files (Total: 1)"));
        QCOMPARE(f.names_in_list(), QStringList{"a b.mp3"});
    }

    // An empty result still goes through the loader, so the user sees a count of zero and not an
    // unchanged status line.
    void dropped_folder_without_audio_still_reports() {
        WindowFixture f;
        QDir(f.ws.root()).mkpath("pictures");
        f.ws.copy("cover.jpg", "pictures/cover.jpg");
        drop(f.w(), {QUrl::fromLocalFile(f.ws.file("pictures"))});
        QCOMPARE(f.status(), QString("Loaded 0 files (Total: 0)"));
    }

    // Sorting by name alone leaves these two files tied, and a tie must keep the order in which
    // the folder walk found them. Paths are compared because the names are equal.
    void same_names_keep_the_walk_order() {
        WindowFixture f;
        QDir(f.ws.root()).mkpath("A");
        QDir(f.ws.root()).mkpath("B");
        f.ws.copy("untagged.mp3", "A/same.mp3");
        f.ws.copy("untagged.mp3", "B/same.mp3");
        f.prompts.names.push_back(f.ws.root());
        f.w().add_folder();
        // The expected order comes from the same walk function, so the test assumes nothing about
        // the order in which folders are visited.
        const QStringList walked = audio_files_in_folder(f.ws.root());
        QStringList listed;
        for (const auto& file : f.w().audio_files)
            listed << file->filepath;
        QCOMPARE(listed, walked);
    }

    void add_dialogs() {
        WindowFixture f;
        const QString one = f.ws.copy("untagged.mp3", "one.mp3");
        // The file dialog takes its answer from file_lists, the folder dialog from names.
        f.prompts.file_lists.push_back({one});
        f.w().add_files();
        QCOMPARE(
            f.prompts.dialog_captions.last(),
            QString("Select Audio Files|Audio Files (*.wav *.flac *.m4a *.mp3);;All Files (*.*)"));
        QCOMPARE(f.names_in_list(), QStringList{"one.mp3"});

        QDir(f.ws.root()).mkpath("empty");
        f.prompts.names.push_back(f.ws.file("empty"));
        f.w().add_folder();
        QCOMPARE(f.prompts.dialog_captions.last(), QString("Select Folder"));
        // A folder with no audio chosen in the dialog gets its own message, whereas dropping such
        // a folder reports zero loaded.
        QCOMPARE(f.status(), QString("No audio files found in the selected folder"));

        // The same folder twice: the second time every file is already there.
        f.prompts.names.push_back(f.ws.root());
        f.w().add_folder();
        f.prompts.names.push_back(f.ws.root());
        f.w().add_folder();
        // one.mp3 came in through the file dialog earlier, so the folder brings nothing new and
        // the total stays 1.
        QCOMPARE(f.status(), QString("Loaded 0 files (Total: 1)"));
        f.w().add_files(); // cancelled dialog: nothing happens
        QCOMPARE(f.status(), QString("Loaded 0 files (Total: 1)"));
    }

    void cancelled_load_keeps_what_was_opened() {
        WindowFixture f;
        // With no delay and no interval the progress dialog appears even for five small files,
        // which gives the cancel a place to act.
        f.w().load_progress_delay_ms = 0;
        f.w().load_progress_interval_ms = 0;
        f.prompts.cancel_after_steps = 2;
        QStringList paths;
        for (int i = 1; i <= 5; ++i)
            paths << f.ws.copy("untagged.mp3", QString("t%1.mp3").arg(i));
        f.w().load_files(paths);
        QCOMPARE(f.prompts.shown.first().kind, QString("progress"));
        // Cancelled after two steps out of five: the files already opened stay, and the table and
        // the total agree on 2.
        QCOMPARE(f.names_in_table(), QStringList({"t1.mp3", "t2.mp3"}));
        QCOMPARE(f.status(), QString("Loaded 2 files (Total: 2)"));
    }

    // Stopped while it searches the folder, the window is left as a load stopped before its
    // first file leaves it: nothing added, the table rebuilt, the counts in the status bar.
    void cancelled_folder_walk_adds_nothing() {
        // One file is loaded first, before the cancel is armed, to show that a stopped walk leaves
        // earlier files alone.
        WindowFixture f;
        f.load(copies({{"untagged.mp3", "held.mp3"}}));
        QDir(f.ws.root()).mkpath("music/sub");
        f.ws.copy("untagged.mp3", "music/a.mp3");
        f.ws.copy("untagged.mp3", "music/sub/b.mp3");
        f.w().load_progress_delay_ms = 0;
        // Zero steps stops the progress at its first chance, while the folder is still being
        // searched.
        f.prompts.cancel_after_steps = 0;
        f.prompts.names.push_back(f.ws.file("music"));
        f.w().add_folder();
        QVERIFY(!f.prompts.shown.isEmpty());
        QCOMPARE(f.prompts.shown.last().kind, QString("progress"));
        QCOMPARE(f.prompts.shown.last().title, QString("Loading Files"));
        QCOMPARE(f.names_in_table(), QStringList{"held.mp3"});
        QCOMPARE(f.status(), QString("Loaded 0 files (Total: 1)"));

        // Not stopped, the same folder loads.
        f.prompts.cancel_after_steps = -1;
        f.prompts.names.push_back(f.ws.file("music"));
        f.w().add_folder();
        // The walk goes into subfolders, and its files are added after the one already held.
        QCOMPARE(f.names_in_table(), QStringList({"held.mp3", "a.mp3", "b.mp3"}));
    }

    // The question names both counts, 8 tracks and 2 files, so differing counts do not suppress
    // it.
    void pending_web_data_question() {
        WindowFixture f;
        WebApplyData data;
        data.tracks.resize(8);
        // Set before the load, because the question is raised by a load that adds files.
        f.w()._pending_web_data = data;
        f.load(copies({{"untagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{"question|Pending Web Tags|Web-scraped tag data is available (8 "
                             "tracks).\nApply to the 2 loaded files?"});
        const auto q = f.prompts.boxes().first();
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(q.default_button, QMessageBox::Yes);
        // No keeps it; a load that adds nothing asks nothing.
        QVERIFY(f.w()._pending_web_data.has_value());
        f.w().load_files({f.ws.file("a.mp3")});
        QCOMPARE(f.prompts.boxes().size(), 1);
    }

    void wheel_scrolls_sideways_when_rows_fit() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        // One very wide column makes the table overflow sideways while its single row still fits
        // in height, the case in which the plain wheel scrolls horizontally.
        f.table()->setColumnWidth(f.column_of("Comment") - 1, 3000);
        QScrollBar* bar = f.table()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Starts at the right end, so that a scroll to the left has room to show.
        bar->setValue(bar->maximum());
        QWheelEvent wheel(QPointF(20, 20), f.table()->viewport()->mapToGlobal(QPoint(20, 20)),
                          QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // Rolling away from the user scrolls left (Qt's default mode scrolls by columns).
        QApplication::sendEvent(f.table()->viewport(), &wheel);
        QCOMPARE(bar->value(), 0);

        // With more rows than fit the wheel scrolls vertically, unless Ctrl is held.
        QStringList more;
        for (int i = 0; i < 60; ++i)
            more << f.ws.copy("untagged.mp3", QString("m%1.mp3").arg(i));
        f.w().load_files(more);
        // The scroll bar ranges are updated through the event loop, so pending events have to run
        // before the maximum is read.
        QApplication::processEvents();
        QVERIFY(f.table()->verticalScrollBar()->maximum() > 0);
        bar->setValue(bar->maximum());
        const int right = bar->value();
        QWheelEvent plain(QPointF(20, 20), f.table()->viewport()->mapToGlobal(QPoint(20, 20)),
                          QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // Calls the handler directly to see its answer: false leaves the event to the table's own
        // vertical scrolling, and the horizontal bar has not moved.
        QVERIFY(!_handle_table_horizontal_scroll(f.table(), f.table()->viewport(), &plain));
        QCOMPARE(bar->value(), right);
        QWheelEvent ctrl(QPointF(20, 20), f.table()->viewport()->mapToGlobal(QPoint(20, 20)),
                         QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                         Qt::NoScrollPhase, false);
        // The same wheel step with Ctrl held is consumed, shown by true, and moves the bar to the
        // left end although the rows overflow.
        QVERIFY(_handle_table_horizontal_scroll(f.table(), f.table()->viewport(), &ctrl));
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(TestFileTable)
#include "test_file_table.moc"
