// WebScrapeDialog without the network: its layout, how a parse result fills the track list,
// what it hands back, "Clear All", the address field's first click and "Open".

#include "model/audio_file.h"
#include "parsed_tracks.h"
#include "table_text.h"
#include "ui/web_scrape_dialog.h"

#include "fixtures.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

using Files = std::vector<std::shared_ptr<AudioFile>>;

} // namespace

// The tests build the dialog directly and call _show_parse_result() with made-up tracks where a
// fetched page would otherwise supply them. They then read the widgets or get_apply_data().
class TestWebScrapeDialog : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // This slot is public because Qt Test runs private slots as tests. QDesktopServices calls it
    // by name, so it must remain a slot that takes one QUrl.
    void capture_url(const QUrl& url) { opened << url; }

private:
    // Qt Test runs all tests on one object, so this workspace and the list below live through the
    // whole run.
    fixtures::Workspace workspace;
    // It keeps growing until it is cleared, so a test that reads it has to empty it first.
    QList<QUrl> opened;

    // Makes copies named with a two-digit number from 1 up: i = 3 gives file03.mp3 and i = 10
    // gives file10.mp3. A count of 0 gives an empty list, which stands for no loaded files.
    Files files(int count) {
        Files list;
        for (int i = 1; i <= count; ++i)
            list.push_back(std::make_shared<AudioFile>(workspace.copy(
                "untagged.mp3", QStringLiteral("file%1.mp3").arg(i, 2, 10, QLatin1Char('0')))));
        return list;
    }

private Q_SLOTS:
    void layout_data();
    void layout();
    void parse_result_fills_the_track_list_data();
    void parse_result_fills_the_track_list();
    void parse_result_sets_the_fields();
    void apply_data_stops_at_the_last_file_data();
    void apply_data_stops_at_the_last_file();
    void apply_data_takes_the_reviewed_texts();
    void clear_all_resets_everything();
    void first_click_into_the_address_selects_it();
    void accept_button_looks_disabled_until_a_result();
    void enter_takes_the_result_and_never_cancels();
    void open_in_browser_data();
    void open_in_browser();
};

void TestWebScrapeDialog::layout_data() {
    QTest::addColumn<int>("file_count");
    QTest::addColumn<QString>("track_title");
    QTest::addColumn<QString>("accept_text");
    // Without files the result can only be kept for later, so the button reads "Store" and the
    // group title leaves out the count.
    QTest::newRow("no files") << 0 << "Track List"
                              << "Store";
    QTest::newRow("three files") << 3 << "Track List (loaded files: 3)"
                                 << "Apply";
}

void TestWebScrapeDialog::layout() {
    QFETCH(int, file_count);
    QFETCH(QString, track_title);
    QFETCH(QString, accept_text);
    WebScrapeDialog dialog(files(file_count));

    QCOMPARE(dialog.windowTitle(), QString("Import Tags from Web"));
    QCOMPARE(dialog.minimumSize(), QSize(700, 600));
    QCOMPARE(dialog.size(), QSize(750, 850));
    QCOMPARE(dialog.wiki_artist_input->placeholderText(), QString("e.g. Harlowen"));
    QCOMPARE(dialog.wiki_album_input->placeholderText(), QString("e.g. Truth"));
    QCOMPARE(dialog.wiki_search_btn->text(), QString("Search"));
    QCOMPARE(dialog.url_input->placeholderText(), QString("https://..."));
    QCOMPARE(dialog.open_url_btn->text(), QString("Open"));
    QCOMPARE(dialog.open_url_btn->toolTip(), QString("Open URL in browser"));
    QCOMPARE(dialog.fetch_btn->text(), QString("Fetch"));

    // The lists are compared in order, so moving a group fails the test as much as renaming one.
    // The last title changes with the number of loaded files.
    QStringList groups;
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        groups << group->title();
    QCOMPARE(groups, (QStringList{"Wikipedia Search", "URL (direct input)",
                                  "Common Tags (applied to all files)", track_title}));

    // The status label is left out here because it has its own checks further down. "Artist:" and
    // "Album:" occur twice, first for the search fields and then for the common tags.
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label != dialog.status_label)
            labels << label->text();
    QCOMPARE(labels, (QStringList{"Artist:", "Album:", "AlbumArtist:", "Artist:", "Album:", "Date:",
                                  "Genre:", "Composer:"}));
    QCOMPARE(dialog.common_inputs.size(), 6);
    // Each name in COMMON_FIELDS needs an entry in common_inputs, because value() gives a null
    // pointer for a key that is not there.
    for (const QString& name : WebScrapeDialog::COMMON_FIELDS)
        QVERIFY(dialog.common_inputs.value(name)->text().isEmpty());

    QCOMPARE(dialog.track_table->columnCount(), 3);
    QCOMPARE(dialog.track_table->horizontalHeaderItem(0)->text(), QString("#"));
    QCOMPARE(dialog.track_table->horizontalHeaderItem(1)->text(), QString("Title"));
    QCOMPARE(dialog.track_table->horizontalHeaderItem(2)->text(), QString("Filename"));
    QCOMPARE(dialog.track_table->columnWidth(0), 40);
    QCOMPARE(dialog.track_table->columnWidth(1), 300);
    QVERIFY(dialog.track_table->horizontalHeader()->stretchLastSection());
    // The table is empty even when three files are loaded: rows appear only with a parse result.
    QCOMPARE(dialog.track_table->rowCount(), 0);

    QVERIFY(dialog.status_label->text().isEmpty());
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #666;"));
    QCOMPARE(dialog.clear_all_btn->text(), QString("Clear All"));
    QCOMPARE(dialog.apply_btn->text(), accept_text);
    // The button is the default one from the start but cannot be pressed yet, so Enter has nothing
    // to trigger before a result is shown.
    QVERIFY(!dialog.apply_btn->isEnabled());
    QVERIFY(dialog.apply_btn->isDefault());
    QCOMPARE(dialog.cancel_btn->text(), QString("Cancel"));
}

// The table gets as many rows as the larger of the two counts: 4 tracks and 2 files give 4 rows,
// and so do 2 tracks and 4 files. The warning appears only when both counts are above zero and
// differ.
void TestWebScrapeDialog::parse_result_fills_the_track_list_data() {
    QTest::addColumn<int>("track_count");
    QTest::addColumn<int>("file_count");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("filenames");
    QTest::addColumn<QString>("warning");
    QTest::newRow("more tracks than files")
        << 4 << 2 << QStringList{"01", "02", "03", "04"}
        << QStringList{"Song 1", "Song 2", "Song 3", "Song 4"}
        << QStringList{"file01.mp3", "file02.mp3", "(no file)", "(no file)"}
        << "Warning: 4 tracks found but 2 files loaded. Please verify the mapping.";
    // Rows past the last track still get a number, taken from their position, and an empty title.
    QTest::newRow("fewer tracks than files")
        << 2 << 4 << QStringList{"01", "02", "03", "04"} << QStringList{"Song 1", "Song 2", "", ""}
        << QStringList{"file01.mp3", "file02.mp3", "file03.mp3", "file04.mp3"}
        << "Warning: 2 tracks found but 4 files loaded. Please verify the mapping.";
    QTest::newRow("as many tracks as files")
        << 2 << 2 << QStringList{"01", "02"} << QStringList{"Song 1", "Song 2"}
        << QStringList{"file01.mp3", "file02.mp3"} << "";
    // With no files at all the name column stays blank. "(no file)" is used only when some files
    // are loaded but too few for the tracks.
    QTest::newRow("no files") << 3 << 0 << QStringList{"01", "02", "03"}
                              << QStringList{"Song 1", "Song 2", "Song 3"}
                              << QStringList{"", "", ""} << "";
    // Zero tracks against two files is a mismatch too, but it gives no warning.
    QTest::newRow("nothing parsed, files loaded")
        << 0 << 2 << QStringList{"01", "02"} << QStringList{"", ""}
        << QStringList{"file01.mp3", "file02.mp3"} << "";
    QTest::newRow("nothing parsed, no files")
        << 0 << 0 << QStringList{} << QStringList{} << QStringList{} << "";
}

void TestWebScrapeDialog::parse_result_fills_the_track_list() {
    QFETCH(int, track_count);
    QFETCH(int, file_count);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, filenames);
    QFETCH(QString, warning);
    WebScrapeDialog dialog(files(file_count));
    // Seven rows are more than any data row expects, so rows left over from this first result
    // would show up in the column checks.
    dialog._show_parse_result("", "", "", "", QString(), "", tracks(7)); // replaced below
    // The marker is set after the first result, because that call can put a warning of its own
    // here, for example with 7 tracks and 2 files.
    dialog.status_label->setText("before");
    dialog.status_label->setStyleSheet("color: #060;");

    dialog._show_parse_result("", "", "", "", QString(), "", tracks(track_count));

    QCOMPARE(column(dialog.track_table, 0), numbers);
    QCOMPARE(column(dialog.track_table, 1), titles);
    QCOMPARE(column(dialog.track_table, 2), filenames);
    for (int row = 0; row < dialog.track_table->rowCount(); ++row) {
        // Number and title can be corrected by hand, whereas the file name is only shown, in grey,
        // and must not be editable.
        QVERIFY(dialog.track_table->item(row, 0)->flags() & Qt::ItemIsEditable);
        QVERIFY(dialog.track_table->item(row, 1)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(dialog.track_table->item(row, 2)->flags() & Qt::ItemIsEditable));
        QCOMPARE(dialog.track_table->item(row, 2)->foreground().color(), QColor(Qt::gray));
    }
    if (warning.isEmpty()) {
        // Without a warning the earlier status text is left as it was, not cleared.
        QCOMPARE(dialog.status_label->text(), QString("before"));
    } else {
        QCOMPARE(dialog.status_label->text(), warning);
        QCOMPARE(dialog.status_label->styleSheet(), QString("color: #CC6600;"));
    }
    QVERIFY(dialog.apply_btn->isEnabled());
}

void TestWebScrapeDialog::parse_result_sets_the_fields() {
    WebScrapeDialog dialog;
    // Every field starts with a text so that a kept value can be told from a cleared one. qAsConst
    // stops the range loop from detaching the container.
    for (QLineEdit* input : qAsConst(dialog.common_inputs))
        input->setText("old");

    // The texts arrive in the order album artist, artist, album, date, genre, composer. Genre
    // alone is optional: std::nullopt means that none was given.
    dialog._show_parse_result("Harlowen", "ハーロウェン", "Truth", "1998", std::nullopt, "", {});
    QCOMPARE(dialog.common_inputs["AlbumArtist"]->text(), QString("Harlowen"));
    QCOMPARE(dialog.common_inputs["Artist"]->text(), QString("ハーロウェン"));
    QCOMPARE(dialog.common_inputs["Album"]->text(), QString("Truth"));
    QCOMPARE(dialog.common_inputs["Date"]->text(), QString("1998"));
    QCOMPARE(dialog.common_inputs["Genre"]->text(), QString("old")); // no genre given: kept
    QCOMPARE(dialog.common_inputs["Composer"]->text(), QString());   // empty text clears

    // Here the optional holds a value, an empty string, so the genre is overwritten and not kept
    // as above.
    dialog._show_parse_result("", "", "", "", QString(), "", {}); // an empty genre is a genre
    QCOMPARE(dialog.common_inputs["Genre"]->text(), QString());
    QVERIFY(dialog.apply_btn->isEnabled()); // even a parse that found nothing
}

void TestWebScrapeDialog::apply_data_stops_at_the_last_file_data() {
    QTest::addColumn<int>("track_count");
    QTest::addColumn<int>("file_count");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("titles");
    // The table shows 12 rows in this case, but the last two have no file and are left out of the
    // data.
    QTest::newRow("12 tracks, 10 files")
        << 12 << 10 << QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}
        << QStringList{"Song 1", "Song 2", "Song 3", "Song 4", "Song 5",
                       "Song 6", "Song 7", "Song 8", "Song 9", "Song 10"};
    // The two files without a track still get rows, with a number and an empty title.
    QTest::newRow("8 tracks, 10 files")
        << 8 << 10 << QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}
        << QStringList{"Song 1", "Song 2", "Song 3", "Song 4", "Song 5",
                       "Song 6", "Song 7", "Song 8", "",       ""};
    // With no files loaded there is no limit, so stored data keeps every track for a later load.
    QTest::newRow("no files: every row")
        << 3 << 0 << QStringList{"01", "02", "03"} << QStringList{"Song 1", "Song 2", "Song 3"};
}

void TestWebScrapeDialog::apply_data_stops_at_the_last_file() {
    QFETCH(int, track_count);
    QFETCH(int, file_count);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, titles);
    // The list is kept in the test so that the pointers in the result can be compared with its
    // entries.
    const Files loaded = files(file_count);
    WebScrapeDialog dialog(loaded);
    dialog._show_parse_result("", "", "", "", QString(), "", tracks(track_count));

    const WebApplyData data = dialog.get_apply_data();

    QStringList got_numbers, got_titles;
    for (int i = 0; i < data.tracks.size(); ++i) {
        got_numbers << data.tracks[i].track_number;
        got_titles << data.tracks[i].title;
        // Row i points to file i when files are loaded. Without files each pointer is null.
        QCOMPARE(data.tracks[i].audio_file, file_count ? loaded[i].get() : nullptr);
    }
    QCOMPARE(got_numbers, numbers);
    QCOMPARE(got_titles, titles);
}

void TestWebScrapeDialog::apply_data_takes_the_reviewed_texts() {
    WebScrapeDialog dialog;
    dialog._show_parse_result("Harlowen", "Harlowen", "Truth", "1998", QString("Rock"), "Harlowen",
                              tracks(2));
    // The user's review: an emptied field, padding, a white-space-only field, edited cells.
    dialog.common_inputs["Artist"]->clear();
    // U+3000 is the ideographic space. Trimming has to remove it like an ordinary space, while the
    // space inside "Truth (Deluxe)" stays.
    dialog.common_inputs["Album"]->setText(QString("  Truth (Deluxe)") + QChar(0x3000));
    // A no-break space and a plain space trim to nothing, so this field counts as empty.
    dialog.common_inputs["Genre"]->setText(QString(QChar(0x00A0)) + " ");
    dialog.track_table->item(0, 0)->setText(" 1 ");
    dialog.track_table->item(1, 1)->setText("  Renamed\t");
    // takeItem() hands the item over to the caller, hence the delete. The table is left with no
    // item at all in that cell, which is different from an item with empty text.
    delete dialog.track_table->takeItem(1, 0);

    const WebApplyData data = dialog.get_apply_data();

    // Of the six fields, the cleared Artist and the blank Genre are left out, which leaves four.
    // The rest keep the order of the form.
    QCOMPARE(data.common.size(), 4);
    QCOMPARE(data.common[0], std::make_pair(QString("AlbumArtist"), QString("Harlowen")));
    QCOMPARE(data.common[1], std::make_pair(QString("Album"), QString("Truth (Deluxe)")));
    QCOMPARE(data.common[2], std::make_pair(QString("Date"), QString("1998")));
    QCOMPARE(data.common[3], std::make_pair(QString("Composer"), QString("Harlowen")));
    QCOMPARE(data.tracks.size(), 2);
    // The edited number is only trimmed: "1" is not padded back to "01".
    QCOMPARE(data.tracks[0].track_number, QString("1"));
    QCOMPARE(data.tracks[0].title, QString("Song 1"));
    QCOMPARE(data.tracks[1].track_number, QString()); // a missing cell reads as empty
    QCOMPARE(data.tracks[1].title, QString("Renamed"));
}

void TestWebScrapeDialog::clear_all_resets_everything() {
    WebScrapeDialog dialog(files(2));
    dialog.wiki_artist_input->setText("Harlowen");
    dialog.wiki_album_input->setText("Truth");
    dialog.url_input->setText("https://example.com/");
    // Three tracks against two files bring up the warning, so the text and colour of the status
    // label also have something to be reset from.
    dialog._show_parse_result("A", "B", "C", "1998", QString("Rock"), "D", tracks(3));
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #CC6600;"));

    dialog.clear_all_btn->click();

    QVERIFY(dialog.wiki_artist_input->text().isEmpty());
    QVERIFY(dialog.wiki_album_input->text().isEmpty());
    QVERIFY(dialog.url_input->text().isEmpty());
    for (QLineEdit* input : qAsConst(dialog.common_inputs))
        QVERIFY(input->text().isEmpty());
    QCOMPARE(dialog.track_table->rowCount(), 0);
    QVERIFY(!dialog.apply_btn->isEnabled());
    QVERIFY(dialog.status_label->text().isEmpty());
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #666;"));
    // The two files are still loaded, but with the table empty there are no rows to hand back.
    QVERIFY(dialog.get_apply_data().common.isEmpty());
    QVERIFY(dialog.get_apply_data().tracks.isEmpty());
}

void TestWebScrapeDialog::first_click_into_the_address_selects_it() {
    WebScrapeDialog dialog;
    dialog.show();
    dialog.activateWindow();
    // The field takes keyboard focus on a click only in an active window, so the clicks have to
    // wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.url_input->setText("https://example.com/album");
    // The cursor starts at the front, so finding it at the end later proves that the second click
    // moved it.
    dialog.url_input->setCursorPosition(0);
    // Five pixels from the right edge at half height is past the end of this short address, so a
    // click there puts the cursor after the last character.
    const QPoint inside(dialog.url_input->width() - 5, dialog.url_input->height() / 2);

    QTest::mouseClick(dialog.url_input, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(dialog.url_input->selectedText(), QString("https://example.com/album"));

    QTest::mouseClick(dialog.url_input, Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(dialog.url_input->selectedText().isEmpty()); // the second click places the cursor
    QCOMPARE(dialog.url_input->cursorPosition(), dialog.url_input->text().size());

    // Selecting everything is tied to the click that brings the focus in, so the focus has to go
    // elsewhere before it can happen again.
    dialog.fetch_btn->setFocus(); // leaving and coming back selects again
    QTest::mouseClick(dialog.url_input, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(dialog.url_input->selectedText(), QString("https://example.com/album"));
}

// Green with white bold text once it can be pressed, as always; grey with muted text before.
void TestWebScrapeDialog::accept_button_looks_disabled_until_a_result() {
    WebScrapeDialog dialog(files(1));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The button is judged by its drawn pixels, not by its style sheet, so a rule that is set but
    // has no effect would be noticed.
    const auto look = [&dialog] { return dialog.apply_btn->grab().toImage(); };
    // Inside the left padding, where no text is drawn.
    const auto background = [](const QImage& image) {
        return image.pixelColor(4, image.height() / 2);
    };
    // Looks for at least one pure white pixel. Smoothed letter edges are blends, so only the solid
    // part of a stroke counts.
    const auto has_white = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::white))
                    return true;
        return false;
    };

    const QImage off = look();
    const QColor grey = background(off);
    // Equal red, green and blue make a neutral grey, and the limit of 240 keeps out a background
    // that is almost white.
    QVERIFY2(grey.red() == grey.green() && grey.green() == grey.blue() && grey.red() < 240,
             qPrintable(grey.name()));
    QVERIFY(!has_white(off));

    dialog._show_parse_result("", "", "Truth", "", QString(), "", tracks(1));
    QVERIFY(dialog.apply_btn->isEnabled());
    const QImage on = look();
    QVERIFY(has_white(on));
    // Pixel for pixel the button that the plain green style draws, as the default button.
    QPushButton reference(dialog.apply_btn->text(), dialog.apply_btn->parentWidget());
    // The reference shares the button's text and parent, so it inherits the same font and
    // surrounding styles. Default state and size are copied below because both change what is
    // drawn, and images of different sizes never compare equal.
    reference.setStyleSheet("background-color: #4CAF50; color: white; font-weight: bold; "
                            "padding: 6px 20px;");
    reference.setDefault(true);
    reference.resize(dialog.apply_btn->size());
    QCOMPARE(on, reference.grab().toImage());
}

// Enter takes the reviewed result and never throws it away; in the search fields it searches
// and in the address field it fetches, rather than applying an earlier result in their place.
void TestWebScrapeDialog::enter_takes_the_result_and_never_cancels() {
    {
        // The first part begins without a result: the accept button is disabled, so Enter must
        // close nothing, whichever widget receives it.
        WebScrapeDialog dialog(files(2));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // finished is emitted for accepting and for rejecting alike, so a count of 0 means that
        // the dialog is still open.
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(dialog.common_inputs.value("Artist"), Qt::Key_Return);
        QTest::keyClick(dialog.cancel_btn, Qt::Key_Return);
        QTest::keyClick(dialog.clear_all_btn, Qt::Key_Return);
        QCOMPARE(finished.count(), 0);
        // With no album the search says so and sends nothing.
        QTest::keyClick(dialog.wiki_album_input, Qt::Key_Return);
        QCOMPARE(dialog.status_label->text(), QString("Enter album name."));

        dialog._show_parse_result("", "", "Truth", "", QString(), "", tracks(2));
        dialog.common_inputs.value("Album")->setText("Truth (reviewed)");
        // An ftp address is turned down as invalid, so the error text shows that Enter started a
        // fetch, with no page needed.
        dialog.url_input->setText("ftp://127.0.0.1/page");
        QTest::keyClick(dialog.url_input, Qt::Key_Return);
        QCOMPARE(finished.count(), 0);
        QVERIFY2(dialog.status_label->text().startsWith("Error: Invalid address"),
                 qPrintable(dialog.status_label->text()));
        // The album search field is still empty, so this search also ends without a request. The
        // reviewed result must not be applied in its place.
        QTest::keyClick(dialog.wiki_artist_input, Qt::Key_Return);
        QCOMPARE(finished.count(), 0);

        // Cancel and Clear All, even with the focus, leave Enter to the accept button.
        dialog.clear_all_btn->setFocus();
        QTest::keyClick(dialog.clear_all_btn, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // AlbumArtist and Artist are empty and left out, so Album is the first pair. Its edited
        // text also shows that Enter did not trigger Clear All, which would have emptied the
        // field.
        QCOMPARE(dialog.get_apply_data().common.value(0).second, QString("Truth (reviewed)"));
    }
    {
        WebScrapeDialog dialog(files(2));
        dialog._show_parse_result("", "", "Truth", "", QString(), "", tracks(2));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A focused push button in a dialog normally takes Enter for itself, which would reject
        // here. The result has to be Accepted all the same.
        dialog.cancel_btn->setFocus();
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(dialog.cancel_btn, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        WebScrapeDialog dialog(files(2));
        dialog._show_parse_result("", "", "Truth", "", QString(), "", tracks(2));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &QDialog::finished);
        // Escape still rejects, even with a result on show that could be accepted.
        QTest::keyClick(dialog.common_inputs.value("Date"), Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

void TestWebScrapeDialog::open_in_browser_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no scheme gets https")
        << "example.com/album" << QStringList{"https://example.com/album"};
    QTest::newRow("http kept") << "http://example.com/a" << QStringList{"http://example.com/a"};
    QTest::newRow("trimmed") << "  https://example.com/a \t"
                             << QStringList{"https://example.com/a"};
    QTest::newRow("scheme test is case-sensitive")
        << "HTTPS://example.com/a" << QStringList{"https://HTTPS://example.com/a"};
    // Three spaces trim to an empty address, and nothing at all may be passed on to the browser.
    QTest::newRow("empty opens nothing") << "   " << QStringList{};
}

void TestWebScrapeDialog::open_in_browser() {
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    // The same object serves every data row, so addresses caught in an earlier row have to go
    // first.
    opened.clear();
    // With a handler set, QDesktopServices::openUrl() calls capture_url on this object and starts
    // no browser. Each scheme needs its own handler, and both are set before the click.
    QDesktopServices::setUrlHandler("https", this, "capture_url");
    QDesktopServices::setUrlHandler("http", this, "capture_url");
    WebScrapeDialog dialog;
    dialog.url_input->setText(typed);
    dialog.open_url_btn->click();
    // Handlers are global to the process, so they are removed again before any check that could
    // return early.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    // The expected texts go through QUrl as well, so parsed addresses are compared with each
    // other. In the empty case both lists have no entries.
    QList<QUrl> expected_urls;
    for (const QString& address : expected)
        expected_urls << QUrl(address);
    QCOMPARE(opened, expected_urls);
}

// As the class is declared in this .cpp, its moc output has to be included here, after the class
// definition.
QTEST_MAIN(TestWebScrapeDialog)
#include "test_web_scrape_dialog.moc"
