// The main window's side of the web import: running the dialog, storing its data when no file
// is loaded, the pending-data question of a later load, and writing the data into files.

#include "../model/file_probe.h"
#include "parsed_tracks.h"
#include "ui/web_scrape_dialog.h"
#include "window_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

// Each call opens a new AudioFile on the path, so the value comes from what was written to disk
// and not from the objects the window holds. A tag the file lacks is compared with QString(),
// which Qt treats as equal to an empty string.
QString tag_on_disk(const QString& path, const QString& key) {
    return AudioFile(path).get_tag(key);
}

// Runs `script` on the web import dialog once it is up, while its own event loop runs.
void when_dialog_opens(std::function<void(WebScrapeDialog&)> script) {
    // This must be queued before open_web_scrape_dialog() is called, because that call returns
    // only after the dialog closes. The lambda holds its own copy of the script, as this function
    // has long returned when the timer fires.
    QTimer::singleShot(0, [script] {
        auto* dialog = qobject_cast<WebScrapeDialog*>(QApplication::activeModalWidget());
        // The cast also gives null when some other kind of modal widget is up, and that case waits
        // in the same way.
        if (!dialog) {
            when_dialog_opens(script); // not shown yet: look again on the next turn
            return;
        }
        // A failed QCOMPARE in the script returns from the script alone, so a click that follows
        // it may not happen.
        script(*dialog);
        if (dialog->isVisible()) // a failed check inside the script must not hang the test
            dialog->reject();
    });
}

// The result has to be shown before the click: the accept button stays disabled until then, and
// click() on a disabled button does nothing.
void accept_with(WebScrapeDialog& dialog, const web::ParsedTracks& parsed) {
    dialog._show_parse_result("Harlowen", "Harlowen", "Truth", "1998", QString("Rock"), "", parsed);
    dialog.apply_btn->click();
}

} // namespace

// Each test builds its own WindowFixture, so pending data and undo records do not carry over. Qt
// Test runs a slot ending in _data first, then the test of the same name once per row it added.
class TestWebApply : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_map_to_files_by_position();
    void a_row_that_names_its_file_keeps_it();
    void saves_with_the_chosen_id3_version_data();
    void saves_with_the_chosen_id3_version();
    void import_can_be_undone();
    void failures_are_listed_and_the_rest_is_written();
    void no_target_rows_does_nothing();
    void accepted_dialog_writes_the_loaded_files();
    void cancel_or_nothing_to_store_leaves_all_alone();
    void stored_data_waits_for_files_data();
    void stored_data_waits_for_files();
};

void TestWebApply::rows_map_to_files_by_position() {
    WindowFixture fx;
    const QStringList paths = fx.load(
        copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"untagged.mp3", "c.mp3"}}));
    WebApplyData data;
    // Common tags go to every target file, while the rows below carry no file pointer and are
    // matched by index: row 0 to a.mp3, row 1 to b.flac, row 2 to c.mp3.
    data.common = {{"Album", "Truth"}, {"Genre", "Rock, Pop"}};
    data.tracks = {{"01", "Opening", nullptr},
                   {"02", "", nullptr},       // empty title: the file keeps its own
                   {"", "Closing", nullptr},  // empty number: the file keeps its own
                   {"04", "Extra", nullptr}}; // no fourth file: dropped

    fx.w()._apply_web_data(data);

    QCOMPARE(tag_on_disk(paths[0], "album"), QString("Truth"));
    QCOMPARE(tag_on_disk(paths[0], "genre"), QString("Rock, Pop"));
    // Artist is not among the common tags, so the file's own value has to survive the import.
    QCOMPARE(tag_on_disk(paths[0], "artist"), QString("Fixture Artist"));
    QCOMPARE(tag_on_disk(paths[0], "tracknumber"), QString("01"));
    QCOMPARE(tag_on_disk(paths[0], "title"), QString("Opening"));
    QCOMPARE(tag_on_disk(paths[1], "album"), QString("Truth"));
    QCOMPARE(tag_on_disk(paths[1], "tracknumber"), QString("02"));
    QCOMPARE(tag_on_disk(paths[1], "title"), QString("Fixture Title"));
    // The empty number in row 2 writes nothing, so a file without a track number still has none.
    QCOMPARE(tag_on_disk(paths[2], "tracknumber"), QString());
    QCOMPARE(tag_on_disk(paths[2], "title"), QString("Closing"));
    QCOMPARE(fx.cell(0, fx.column_of("Title")), QString("Opening"));
    QCOMPARE(fx.cell(2, fx.column_of("Album")), QString("Truth"));
    QCOMPARE(fx.status(), QString("Imported tags from web to 3 files"));
    QVERIFY(fx.prompts.shown.isEmpty());

    // The whole import makes one undo record that holds all three files, so a single undo takes it
    // back.
    QCOMPARE(fx.w().undo_stack.size(), size_t(1));
    const UndoRecord& record = fx.w().undo_stack.back();
    QCOMPARE(record.description, QString("Import Tags from Web"));
    QCOMPARE(record.files.size(), size_t(3));
}

void TestWebApply::a_row_that_names_its_file_keeps_it() {
    WindowFixture fx;
    const QStringList paths =
        fx.load(copies({{"untagged.mp3", "a.mp3"}, {"untagged.mp3", "b.mp3"}}));
    WebApplyData data;
    // The only row is at index 0 but points to the second file. Matching by position would have
    // written it to a.mp3, so the pointer has to win.
    data.tracks = {{"07", "Named", fx.w().audio_files[1].get()}};
    fx.w()._apply_web_data(data);
    QCOMPARE(tag_on_disk(paths[0], "title"), QString());
    QCOMPARE(tag_on_disk(paths[1], "title"), QString("Named"));
    QCOMPARE(tag_on_disk(paths[1], "tracknumber"), QString("07"));
}

void TestWebApply::saves_with_the_chosen_id3_version_data() {
    QTest::addColumn<bool>("v23");
    QTest::addColumn<int>("major");
    QTest::newRow("v2.3") << true << 3;
    QTest::newRow("v2.4") << false << 4;
}

void TestWebApply::saves_with_the_chosen_id3_version() {
    QFETCH(bool, v23);
    QFETCH(int, major);
    WindowFixture fx;
    const QStringList paths = fx.load(copies({{"untagged.mp3", "a.mp3"}}));
    (v23 ? fx.w().id3v23_radio : fx.w().id3v24_radio)->setChecked(true);
    WebApplyData data;
    data.tracks = {{"01", "Opening", nullptr}};
    fx.w()._apply_web_data(data);
    const QByteArray tag = probe::id3_tag(paths[0]);
    // An ID3v2 header starts with the three letters "ID3" and then the major version byte, so
    // index 3 must exist and holds 3 for v2.3 or 4 for v2.4.
    QVERIFY(tag.size() > 3);
    QCOMPARE(int(tag[3]), major);
}

void TestWebApply::import_can_be_undone() {
    WindowFixture fx;
    const QStringList paths = fx.load(copies({{"tagged.mp3", "a.mp3"}}));
    WebApplyData data;
    data.common = {{"Artist", "Harlowen"}};
    data.tracks = {{"09", "Opening", nullptr}};
    fx.w()._apply_web_data(data);
    QCOMPARE(tag_on_disk(paths[0], "artist"), QString("Harlowen"));

    // Undo has to write the old tags back to the file, since the checks below read from disk. The
    // number must return as "3/12", total included, and not just as "3".
    fx.w().undo();

    QCOMPARE(tag_on_disk(paths[0], "artist"), QString("Fixture Artist"));
    QCOMPARE(tag_on_disk(paths[0], "title"), QString("Fixture Title"));
    QCOMPARE(tag_on_disk(paths[0], "tracknumber"), QString("3/12"));
}

void TestWebApply::failures_are_listed_and_the_rest_is_written() {
    WindowFixture fx;
    QList<QPair<QString, QString>> names;
    for (int i = 1; i <= 7; ++i)
        names.append({"untagged.mp3", QString("%1.mp3").arg(i)});
    const QStringList paths = fx.load(names);
    // The loop starts at index 1, so 1.mp3 stays and 2.mp3 to 7.mp3 are gone.
    for (int i = 1; i < 7; ++i)
        QFile::remove(paths[i]); // six files vanish before the import writes them
    // Pending data is set here only so that the last check can see it being cleared.
    fx.w()._pending_web_data = WebApplyData();
    WebApplyData data;
    data.common = {{"Album", "Truth"}};
    for (const web::ParsedTrack& track : tracks(7))
        data.tracks.append({track.number, track.title, nullptr});

    fx.w()._apply_web_data(data);

    QCOMPARE(tag_on_disk(paths[0], "album"), QString("Truth"));
    QCOMPARE(fx.prompts.shown.size(), 1);
    const QStringList lines = fx.prompts.box_lines()[0].split('\n');
    // One summary line, one blank line, "Errors:", five error lines and the closing count make
    // nine.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[0], QString("warning|Import Completed with Errors|Applied to 1 of 7 files."));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QString("Errors:"));
    for (int i = 3; i < 8; ++i)
        QVERIFY2(lines[i].startsWith(QString("%1.mp3: ").arg(i - 1)) &&
                     lines[i].size() > QString("1.mp3: ").size(),
                 qPrintable(lines[i]));
    QCOMPARE(lines[8], QString("... and 1 more errors"));
    // The pending data is dropped even though six of the seven files failed.
    QVERIFY(!fx.w()._pending_web_data.has_value());
}

void TestWebApply::no_target_rows_does_nothing() {
    WindowFixture fx;
    fx.load(copies({{"untagged.mp3", "a.mp3"}}));
    const QString status = fx.status();
    WebApplyData data;
    // Common tags alone are not enough: without any track row there is no target file, so the
    // album must not be written.
    data.common = {{"Album", "Truth"}};
    fx.w()._pending_web_data = data;

    fx.w()._apply_web_data(data);

    QCOMPARE(fx.status(), status);
    QVERIFY(fx.w().undo_stack.empty());
    QVERIFY(fx.prompts.shown.isEmpty());
    QVERIFY(fx.w()._pending_web_data.has_value()); // returned before anything happened
}

void TestWebApply::accepted_dialog_writes_the_loaded_files() {
    WindowFixture fx;
    const QStringList paths = fx.load(
        copies({{"tagged.mp3", "a.mp3"}, {"tagged.mp3", "b.mp3"}, {"tagged.flac", "c.flac"}}));
    // Two tracks are shown for three loaded files, so the third row has no parsed title.
    when_dialog_opens([](WebScrapeDialog& dialog) {
        QCOMPARE(dialog.apply_btn->text(), QString("Apply"));
        dialog._show_parse_result("Harlowen", "Harlowen", "Truth", "1998", QString("Rock"),
                                  "Harlowen", tracks(2));
        dialog.common_inputs["Artist"]->clear(); // emptied by the user: not written
        dialog.apply_btn->click();
    });

    // This blocks until the script has closed the dialog, so the files are already written when it
    // returns.
    fx.w().open_web_scrape_dialog();

    for (const QString& path : paths) {
        QCOMPARE(tag_on_disk(path, "albumartist"), QString("Harlowen"));
        QCOMPARE(tag_on_disk(path, "artist"), QString("Fixture Artist"));
        QCOMPARE(tag_on_disk(path, "album"), QString("Truth"));
    }
    QCOMPARE(tag_on_disk(paths[1], "title"), QString("Song 2"));
    // Past the parsed tracks a file gets its row number and keeps its title.
    QCOMPARE(tag_on_disk(paths[2], "tracknumber"), QString("03"));
    QCOMPARE(tag_on_disk(paths[2], "title"), QString("Fixture Title"));
    // The third file counts too, although no parsed track belonged to it.
    QCOMPARE(fx.status(), QString("Imported tags from web to 3 files"));
}

void TestWebApply::cancel_or_nothing_to_store_leaves_all_alone() {
    WindowFixture fx;
    const QString status = fx.status();
    // A full result is on show when Cancel is clicked, and still nothing may become pending.
    when_dialog_opens([](WebScrapeDialog& dialog) {
        dialog._show_parse_result("A", "B", "C", "1998", QString(), "", tracks(3));
        dialog.cancel_btn->click();
    });
    fx.w().open_web_scrape_dialog();
    QVERIFY(!fx.w()._pending_web_data.has_value());

    when_dialog_opens([](WebScrapeDialog& dialog) {
        // A new dialog each time: nothing of the cancelled one is left.
        QVERIFY(dialog.common_inputs["Album"]->text().isEmpty());
        QCOMPARE(dialog.apply_btn->text(), QString("Store"));
        // Even an empty parse enables the button, so this click does accept the dialog. With
        // neither a common tag nor a track in it, there is nothing to store.
        dialog._show_parse_result("", "", "", "", QString(), "", {});
        dialog.apply_btn->click();
    });
    fx.w().open_web_scrape_dialog();
    QVERIFY(!fx.w()._pending_web_data.has_value());
    QCOMPARE(fx.status(), status);
}

void TestWebApply::stored_data_waits_for_files_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes applies") << true;
    QTest::newRow("No keeps it pending") << false;
}

void TestWebApply::stored_data_waits_for_files() {
    QFETCH(bool, yes);
    WindowFixture fx;
    when_dialog_opens([](WebScrapeDialog& dialog) { accept_with(dialog, tracks(8)); });
    fx.w().open_web_scrape_dialog();
    QVERIFY(fx.w()._pending_web_data.has_value());
    QCOMPARE(fx.w()._pending_web_data->tracks.size(), 8);
    // No file was loaded when the rows were made, so they carry no pointer and are matched by
    // position later.
    for (const WebTrackRow& row : fx.w()._pending_web_data->tracks)
        QVERIFY(!row.audio_file);
    QCOMPARE(fx.status(), QString("Web tags stored (8 tracks). Load audio files to apply."));

    // The answer has to be queued before the load, because the load itself raises the question.
    fx.prompts.answers.push_back(yes ? QMessageBox::Yes : QMessageBox::No);
    QList<QPair<QString, QString>> names;
    for (int i = 1; i <= 5; ++i)
        names.append({"untagged.mp3", QString("%1.mp3").arg(i)});
    const QStringList paths = fx.load(names);

    QCOMPARE(fx.prompts.shown.size(), 1);
    QCOMPARE(fx.prompts.box_lines(),
             QStringList{"question|Pending Web Tags|Web-scraped tag data is available (8 "
                         "tracks).\nApply to the 5 loaded files?"});
    QCOMPARE(fx.prompts.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(fx.prompts.shown[0].default_button, QMessageBox::Yes);
    // With Yes, the five files take Song 1 to Song 5 and the last three tracks are dropped. With
    // No, the files stay without title and album.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(tag_on_disk(paths[i], "title"), yes ? QString("Song %1").arg(i + 1) : QString());
        QCOMPARE(tag_on_disk(paths[i], "album"), yes ? QString("Truth") : QString());
    }
    // Yes uses the data up, while No keeps it for a later load.
    QCOMPARE(fx.w()._pending_web_data.has_value(), !yes);
}

// The generated main() creates a QApplication, which widgets need. The moc include after it is
// required because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestWebApply)
#include "test_web_apply.moc"
