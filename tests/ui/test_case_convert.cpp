// Case conversion through the window: the dialog opens with its preview, the grey message
// row, and the command that writes the converted values.

#include "modal_script.h"
#include "table_text.h"
#include "ui/dialogs/case_convert_dialog.h"
#include "ui/keyboard_access.h"
#include "window_fixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

// Checks case conversion twice over: the dialog built directly on the window's loaded files, and
// the window's own command that writes the result. The first tests change tags in memory, then
// read the preview table and get_convert_data(), which must agree. The later ones send
// TagValueChange lists through the window, taken from the dialog or made by hand, and check the
// files on disk, the table, the message box and undo. Each test builds its own WindowFixture, so
// no loaded file or queued answer passes from one to the next.
class TestCaseConvert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opens_with_its_first_preview() {
        WindowFixture f;
        f.load(copies({{"untagged.mp3", "a.mp3"}}));
        // The dialog gets this same list of files, and its first preview is already made when the
        // constructor returns. The tags therefore have to be set before it is built.
        AudioFile& a = *f.w().audio_files[0];
        a.set_tag("title", "rock'n'roll DJ");
        a.set_tag("composer", "some one"); // not ticked at start
        a.set_tag("date", "two thousand"); // never offered
        CaseConvertDialog d(f.w().audio_files, TAG_INFO(), &f.w());
        QCOMPARE(d.windowTitle(), QString("Case Conversion"));
        QCOMPARE(d.minimumSize(), QSize(800, 500));
        QStringList groups;
        // findChildren follows the object tree, so the order expected here is that of the child
        // widgets, not of their places on screen.
        for (const QGroupBox* g : d.findChildren<QGroupBox*>())
            groups << g->title();
        QCOMPARE(groups, (QStringList{"Preview", "Conversion Type", "Target Tags"}));
        QCOMPARE(d.type_button_group->checkedId(), 0);
        QCOMPARE(d.type_button_group->button(0)->text(),
                 QString("Title Case (Each Word Capitalized)"));
        QCOMPARE(d.type_button_group->button(1)->text(), QString("UPPER CASE"));
        QCOMPARE(d.type_button_group->button(2)->text(), QString("lower case"));
        QStringList boxes, ticked;
        // Walking TAG_INFO gives a fixed order to compare with. value() returns a null pointer for
        // a tag that has no check box, and such tags are skipped.
        for (const auto& info : TAG_INFO())
            if (const QCheckBox* box = d.tag_checkboxes.value(info.name)) {
                boxes << box->text();
                if (box->isChecked())
                    ticked << info.name;
            }
        QCOMPARE(boxes, (QStringList{"Album Artist", "Artist", "Album", "Title", "Genre",
                                     "Composer", "Comment"}));
        // These are the internal names, the keys of tag_checkboxes: "AlbumArtist" here is the box
        // labelled "Album Artist" above.
        QCOMPARE(ticked, (QStringList{"AlbumArtist", "Artist", "Album", "Title"}));
        QCOMPARE(d.preview_table->horizontalHeader()->sectionResizeMode(0),
                 QHeaderView::Interactive);
        QCOMPARE(shown_text(d.apply_btn->text()), QString("Apply"));

        // Four tags are ticked but one row appears, as the other three have no value in this file.
        // Title case also lowers the rest of a word, so "DJ" turns into "Dj", while the lone n
        // between the apostrophes stays small and "roll" gets its capital.
        QCOMPARE(preview_rows(d.preview_table),
                 QStringList{"a.mp3 | Title | rock'n'roll DJ | Rock'n'Roll Dj"});
        QVERIFY(is_changed_cell(d.preview_table->item(0, 3)));
        QVERIFY(d.apply_btn->isEnabled());
        d.tag_checkboxes.value("Composer")->setChecked(true);
        // Ticking a box rebuilds the preview at once, with no further call.
        QCOMPARE(d.preview_table->rowCount(), 2);
        QCOMPARE(d.preview_table->item(1, 3)->text(), QString("Some One"));
        d.upper_radio->click();
        QCOMPARE(preview_rows(d.preview_table),
                 (QStringList{"a.mp3 | Title | rock'n'roll DJ | ROCK'N'ROLL DJ",
                              "a.mp3 | Composer | some one | SOME ONE"}));
        // The data to be written matches the preview row for row. Its tag is the lower-case file
        // key "composer", not the name "Composer" used for the check box.
        const std::vector<TagValueChange> data = d.get_convert_data();
        QCOMPARE(int(data.size()), 2);
        QCOMPARE(data[1].file_tag, QString("composer"));
        QCOMPARE(data[1].new_value, QString("SOME ONE"));
    }

    void message_row_when_nothing_changes() {
        WindowFixture f;
        f.load(copies({{"tagged.flac", "a.flac"}}));
        f.w().audio_files[0]->set_tag("title", "ALREADY LOUD");
        CaseConvertDialog d(f.w().audio_files, TAG_INFO(), &f.w());
        for (QCheckBox* box : qAsConst(d.tag_checkboxes))
            box->setChecked(false);
        // A failed QCOMPARE inside a lambda returns from the lambda only. The failure is still
        // recorded, but the test goes on with its next step.
        const auto expect_message = [&d] {
            QCOMPARE(d.preview_table->rowCount(), 1);
            QCOMPARE(d.preview_table->columnSpan(0, 0), 4);
            const QTableWidgetItem* item = d.preview_table->item(0, 0);
            QCOMPARE(item->text(),
                     QString("No changes needed for the selected tags and conversion type."));
            QCOMPARE(item->foreground().color(), QColor(Qt::gray));
            QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
            // The message takes up a row of the table without being a change, so it must neither
            // enable Apply nor turn up in the data.
            QVERIFY(!d.apply_btn->isEnabled());
            QVERIFY(d.get_convert_data().empty());
        };
        expect_message();
        // The first message came from having no tag ticked. Now Title is ticked, but its value is
        // in capitals already, so UPPER CASE leads to the same message by another way.
        d.tag_checkboxes.value("Title")->setChecked(true);
        d.upper_radio->click();
        expect_message();
        // Another type that changes the value: the first row shows all four cells again.
        d.lower_radio->click();
        QCOMPARE(d.preview_table->columnSpan(0, 0), 1);
        QCOMPARE(preview_rows(d.preview_table),
                 QStringList{"a.flac | Title | ALREADY LOUD | already loud"});
        QVERIFY(d.apply_btn->isEnabled());
    }

    // No cell is cut short: each preview, the first one made before the dialog showed
    // included, fits the columns to what they hold. The message row fits across them all.
    void columns_fit_each_preview() {
        WindowFixture f;
        f.load(copies({{"tagged.flac", "flac_two_artists_and_a_rather_long_name.flac"},
                       {"tagged.mp3", "b.mp3"}}));
        AudioFile& a = *f.w().audio_files[0];
        a.set_tag("artist", "first artist of two; second artist of two");
        a.set_tag("album", "an album title long enough to need more room");
        a.set_tag("title", "a title in lower case");
        CaseConvertDialog d(f.w().audio_files, TAG_INFO(), &f.w());
        const auto all_cells_fit = [&d](const char* when) {
            QTableWidget* t = d.preview_table;
            // More than two rows rules out the message row, which has an item in its first cell
            // only; item(r, c) below needs one in every cell.
            QVERIFY2(t->rowCount() > 2, when);
            for (int c = 0; c < t->columnCount(); ++c)
                for (int r = 0; r < t->rowCount(); ++r) {
                    // The width must be greater than the text, not equal to it, because a cell
                    // also spends some pixels on its margins.
                    const int advance = t->fontMetrics().horizontalAdvance(t->item(r, c)->text());
                    QVERIFY2(t->columnWidth(c) > advance,
                             qPrintable(QString("%1: row %2 column %3 is %4 wide for %5")
                                            .arg(when)
                                            .arg(r)
                                            .arg(c)
                                            .arg(t->columnWidth(c))
                                            .arg(advance)));
                }
        };
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        all_cells_fit("at open");
        // Capitals are wider than small letters in common fonts, so columns that kept their widths
        // from the first preview would now be too narrow.
        d.upper_radio->click();
        all_cells_fit("after a new preview");

        for (QCheckBox* box : qAsConst(d.tag_checkboxes))
            box->setChecked(false);
        QTableWidget* t = d.preview_table;
        QCOMPARE(t->columnSpan(0, 0), 4);
        int total = 0;
        for (int c = 0; c < 4; ++c) {
            // The message spans all four columns, so it is their sum that has to hold it. Each
            // column must also stay wider than its own heading.
            total += t->columnWidth(c);
            const int heading =
                t->fontMetrics().horizontalAdvance(t->horizontalHeaderItem(c)->text());
            QVERIFY(t->columnWidth(c) > heading);
        }
        QVERIFY(total > t->fontMetrics().horizontalAdvance(CaseConvertDialog::NO_CHANGES_TEXT));
    }

    void apply_writes_and_undo_restores() {
        WindowFixture f;
        const QStringList paths = f.load(
            copies({{"tagged.mp3", "a.mp3"}, {"tagged.wav", "b.wav"}, {"aac.m4a", "c.m4a"}}));
        // Puts b.wav into the editor, so the Album field can show below that the editor follows
        // both the conversion and the undo.
        f.click_row(1);
        // The handler has to be in place before the command is called, because the command does
        // not return until the dialog has closed.
        when_modal_opens<CaseConvertDialog>([](CaseConvertDialog& d) {
            d.upper_radio->click();
            d.tag_checkboxes.value("AlbumArtist")->setChecked(false);
            d.apply_btn->click();
        });
        f.w().open_case_convert();
        // Four tags are ticked at the start and AlbumArtist is taken off, which leaves three: 3
        // files times 3 tags makes 9 values.
        QCOMPARE(f.status(), QString("Converted 9 tag value(s)"));
        for (const QString& path : paths) {
            QCOMPARE(on_disk(path, "title"), QString("FIXTURE TITLE"));
            QCOMPARE(on_disk(path, "albumartist"), QString("Fixture Band"));
        }
        QCOMPARE(f.field("Album")->text(), QString("FIXTURE ALBUM")); // the editor's file
        QCOMPARE(f.w().undo_stack.back().description, QString("Case convert (3 files)"));
        f.w().undo();
        for (const QString& path : paths)
            QCOMPARE(on_disk(path, "title"), QString("Fixture Title"));
        QCOMPARE(f.field("Album")->text(), QString("Fixture Album"));
    }

    // Values that get narrower: once the run is over, the table's column is fitted to what
    // it now holds, however the rows were refreshed while the files were written.
    void table_column_fitted_after_the_run() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"aac.m4a", "c.m4a"}}));
        // Sixty W's and then sixty w's: same length, but clearly narrower, so a column still
        // fitted to the first run shows up in the second.
        const QString wide(60, 'W');
        std::vector<TagValueChange> upper, lower;
        for (const auto& file : f.w().audio_files) {
            upper.push_back({file.get(), "title", wide});
            lower.push_back({file.get(), "title", wide.toLower()});
        }
        QTableWidget* t = f.table();
        const int c = f.column_of("Title");
        f.w().apply_convert_data(upper);
        const int wide_width = t->columnWidth(c);
        f.w().apply_convert_data(lower);
        const int width = t->columnWidth(c);
        QVERIFY2(width < wide_width, qPrintable(QString("%1 after %2").arg(width).arg(wide_width)));
        // Being narrower does not prove a proper fit. If fitting the column again leaves its width
        // alone, the run had already fitted it exactly.
        t->resizeColumnToContents(c);
        QCOMPARE(t->columnWidth(c), width);
    }

    void failures_are_listed() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "locked.flac"}}));
        // Takes away the write permission, so saving this file fails for an ordinary user while it
        // can still be read.
        QFile::setPermissions(paths[1], QFile::ReadOwner | QFile::ReadGroup);
        // The file that fails sits between two changes of a.mp3. Both of those must be written,
        // which gives 2 converted values from one file: the report counts values, not files.
        f.w().apply_convert_data({{f.w().audio_files[0].get(), "title", "A"},
                                  {f.w().audio_files[1].get(), "title", "B"},
                                  {f.w().audio_files[0].get(), "album", "C"}});
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{QString("warning|Completed with Errors|Converted 2 tag value(s).\n\n"
                                     "Errors:\nlocked.flac: Permission denied: '%1'")
                                 .arg(paths[1])});
        QCOMPARE(on_disk(paths[0], "album"), QString("C"));
        QCOMPARE(on_disk(paths[1], "title"), QString("Fixture Title"));
    }
};

QTEST_MAIN(TestCaseConvert)
#include "test_case_convert.moc"
