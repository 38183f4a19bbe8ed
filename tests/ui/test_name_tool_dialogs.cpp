// The three name tool dialogs: their texts, the live preview and its colours, conflicts and
// the state of the action button. They only show; no file is written here.

#include "name_tool_helpers.h"
#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"
#include "ui/keyboard_access.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Keeps the order of the list, so one comparison with the expected labels checks both the wording
// and the order of a button row. Later tests rely on that order when they click a button by its
// index.
QStringList texts(const QList<QPushButton*>& buttons) {
    QStringList out;
    for (const QPushButton* b : buttons)
        out << shown_text(b->text());
    return out;
}

// Searches the whole widget tree below the dialog, since findChildren is recursive by default. The
// text must match exactly, so a changed space or colon in a label makes this false.
bool has_label(QWidget* dialog, const QString& text) {
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

} // namespace

// Each slot builds its own files and its own dialog, so the slots can run alone or in any order.
// The dialogs are built without a parent and are never shown or executed; the tests set their
// widgets directly and read the result back at once. The files, and the table where there is one,
// are declared before the dialog and so outlive it.
class TestNameToolDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rename_dialog_frame() {
        ToolFiles f;
        f.add("tagged.mp3", "a.mp3");
        FileRenameDialog dialog(f.files, nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Rename Files from Tags"));
        QCOMPARE(dialog.minimumSize(), QSize(800, 600));
        QCOMPARE(texts(dialog.preset_buttons),
                 (QStringList{"Track# Title", "Track# - Title", "Track# - AlbumArtist - Title",
                              "Album - Track# - Title", "AlbumArtist - Album - Track# - Title"}));
        QCOMPARE(texts(dialog.tag_buttons),
                 (QStringList{"AlbumArtist", "Artist", "Album", "Disc#", "Track#", "Title"}));
        QCOMPARE(dialog.pattern_input->placeholderText(),
                 QString("e.g., {track} - {artist} - {title}"));
        QVERIFY(dialog.pattern_input->isClearButtonEnabled());
        QVERIFY(has_label(&dialog, "Presets:"));
        QVERIFY(has_label(&dialog, "Custom Pattern:"));
        QVERIFY(has_label(&dialog, "Insert Tag:"));
        QVERIFY(has_label(&dialog, "Available tags: {track}, {disc}, {title}, {artist}, "
                                   "{album}, {albumartist}, {date}, {genre}, {composer}"));
        QCOMPARE(dialog.zero_pad_checkbox->text(),
                 QString("Zero-pad track/disc numbers (01, 02, 03...)"));
        QVERIFY(dialog.zero_pad_checkbox->isChecked());
        QCOMPARE(headers(dialog.preview_table), (QStringList{"Current Filename", "New Filename"}));
        QCOMPARE(shown_text(dialog.rename_btn->text()), QString("Rename Files"));
        // With no pattern there is nothing to rename, so the button has to start disabled.
        QVERIFY(!dialog.rename_btn->isEnabled());
        QVERIFY(dialog.conflict_label->text().isEmpty());
        // Nothing is previewed before the pattern first changes.
        QCOMPARE(dialog.preview_table->rowCount(), 0);
        QVERIFY(dialog.preview_data.empty());
    }

    void rename_preview_rows() {
        ToolFiles f;
        f.add("tagged.mp3", "a.mp3", {{"title", "Alpha"}, {"tracknumber", "1"}});
        // The name on disk is already what the pattern will give: "2/9" is cut to 2 and padded to
        // 02. This is the row for the unchanged case.
        f.add("tagged.flac", "02 - Beta.flac", {{"title", "Beta"}, {"tracknumber", "2/9"}});
        f.add("untagged.wav", "c.wav");
        FileRenameDialog dialog(f.files, nullptr);
        dialog.preset_buttons[1]->click(); // "{track} - {title}"
        QCOMPARE(dialog.pattern_input->text(), QString("{track} - {title}"));
        QTableWidget* t = dialog.preview_table;
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(cell_text(t, 0, 0), QString("a.mp3"));
        QCOMPARE(cell_text(t, 0, 1), QString("01 - Alpha.mp3"));
        QVERIFY(is_changed_cell(t->item(0, 1)));
        QCOMPARE(cell_text(t, 1, 1), QString("02 - Beta.flac"));
        // An unchanged name has neither of the two colours, so both helpers must say no.
        QVERIFY(!is_changed_cell(t->item(1, 1)) && !is_problem_cell(t->item(1, 1)));
        QCOMPARE(cell_text(t, 2, 1), QString("[Invalid Pattern]"));
        QVERIFY(is_problem_cell(t->item(2, 1)));
        QVERIFY(dialog.rename_btn->isEnabled());
        // Only rows that would really rename a file are handed over. Of the three rows, the second
        // already has its target name and the third could not be filled, which leaves one.
        QCOMPARE(int(dialog.get_rename_data().size()), 1);
        QCOMPARE(dialog.get_rename_data()[0].new_name, QString("01 - Alpha.mp3"));

        // Toggling the box must rebuild the preview by itself, without a new pattern. Unpadded,
        // the second file gets a new name as well, "2 - Beta.flac" instead of "02 - Beta.flac".
        dialog.zero_pad_checkbox->setChecked(false);
        QCOMPARE(cell_text(t, 0, 1), QString("1 - Alpha.mp3"));
        QCOMPARE(cell_text(t, 1, 1), QString("2 - Beta.flac"));

        // White space only counts as no pattern.
        dialog.set_pattern("   ");
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(!dialog.rename_btn->isEnabled());
    }

    void rename_conflicts() {
        ToolFiles f;
        // The first two titles differ in case only, which must still count as the same target. The
        // artists 1 and 2 have no effect on the first pattern; they are there to separate the two
        // names in the second one.
        f.add("tagged.mp3", "a.mp3", {{"title", "Same"}, {"artist", "1"}});
        f.add("tagged.mp3", "b.mp3", {{"title", "SAME"}, {"artist", "2"}});
        f.add("tagged.mp3", "c.mp3", {{"title", "Free"}});
        f.add("tagged.mp3", "Taken.mp3", {{"title", "Taken"}});
        // This file aims at "Taken.mp3", a name that another file in the list already has and
        // keeps, because that file's own target is the same name.
        f.add("tagged.mp3", "d.mp3", {{"title", "Taken"}, {"artist", "x"}});
        FileRenameDialog dialog(f.files, nullptr);
        dialog.set_pattern("{title}");
        QTableWidget* t = dialog.preview_table;
        // Both sides of a duplicate are marked, not just the later one.
        for (int row : {0, 1}) {
            QVERIFY(is_problem_cell(t->item(row, 1)));
            QCOMPARE(t->item(row, 1)->toolTip(), QString("Conflict: duplicate target filename"));
        }
        QVERIFY(is_changed_cell(t->item(2, 1)));
        QVERIFY(!is_changed_cell(t->item(3, 1))); // its own name: unchanged
        QVERIFY(is_problem_cell(t->item(4, 1)));  // taken on disk by row 3
        // The count is of files, not of clashing names: rows 0 and 1 for the shared target and row
        // 4 for the name on disk make 3.
        QCOMPARE(
            dialog.conflict_label->text(),
            QString::fromUtf8("\u26A0 3 file(s) have conflicting target names (shown in red)"));
        QCOMPARE(dialog.conflict_label->styleSheet(), QString("color: #c00;"));
        // A single conflict blocks the whole action, even though row 2 could be renamed. The next
        // line shows that the data still holds that one row: five files less three conflicts and
        // one unchanged name.
        QVERIFY(!dialog.rename_btn->isEnabled());
        QVERIFY(dialog.get_rename_data().size() == 1);

        // The label empties once the conflicts are gone, keeping its style.
        dialog.set_pattern("{title} {artist}");
        // With the artist added the targets come apart: "Same 1" and "SAME 2" now differ in more
        // than case, and "Taken x" no longer meets the name of row 3.
        QVERIFY(dialog.conflict_label->text().isEmpty());
        QVERIFY(dialog.rename_btn->isEnabled());
    }

    void rename_insert_at_cursor() {
        ToolFiles f;
        f.add("tagged.mp3", "a.mp3");
        FileRenameDialog dialog(f.files, nullptr);
        dialog.set_pattern("{track} - ");
        // The insertion goes to the cursor, not to the end of the text, so the test places the
        // cursor first. At 0 the new field has to land in front of "{track}".
        dialog.pattern_input->setCursorPosition(0);
        dialog.insert_tag_variable("disc");
        QCOMPARE(dialog.pattern_input->text(), QString("{disc}{track} - "));
        // The cursor ends up behind the inserted field, and "{disc}" is 6 characters long. A
        // second insertion would therefore follow the first instead of splitting it.
        QCOMPARE(dialog.pattern_input->cursorPosition(), 6);
        dialog.pattern_input->setCursorPosition(dialog.pattern_input->text().size());
        // Index 5 is "Title" in the button order checked by the frame test. A click must insert
        // the field at the cursor just as the direct call does.
        dialog.tag_buttons[5]->click();
        QCOMPARE(dialog.pattern_input->text(), QString("{disc}{track} - {title}"));
        // The pattern has no separator between disc and track, so the two padded numbers 01 and 03
        // run together as "0103".
        QCOMPARE(cell_text(dialog.preview_table, 0, 1), QString("0103 - Fixture Title.mp3"));
    }

    void fromname_dialog_frame() {
        ToolFiles f;
        f.add("tagged.mp3", "a.mp3");
        TagFromFilenameDialog dialog(f.files, nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Generate Tags from Filename"));
        QCOMPARE(dialog.minimumSize(), QSize(900, 600));
        QCOMPARE(texts(dialog.tag_buttons), (QStringList{"AlbumArtist", "Artist", "Album", "Disc#",
                                                         "Track#", "Title", "String*"}));
        QPushButton* wildcard = dialog.tag_buttons.last();
        QCOMPARE(wildcard->toolTip(),
                 QString("{string} = wildcard (matches any text, not captured as tag)"));
        QCOMPARE(wildcard->styleSheet(), QString("color: #888;"));
        QVERIFY(has_label(&dialog, "Pattern will extract values from filename (without "
                                   "extension).  {string} = wildcard (any text, ignored)"));
        QCOMPARE(dialog.m4a_note_label->text(),
                 QString("Note: M4A files store track/disc numbers as integers. Zero-padding "
                         "will not be retained."));
        QCOMPARE(dialog.m4a_note_label->styleSheet(), QString("color: #CC6600;"));
        // isHidden is asked instead of isVisible because the dialog is never shown: isVisible
        // would be false for each child, while isHidden tells whether the label itself was hidden.
        QVERIFY(dialog.m4a_note_label->isHidden());
        QCOMPARE(shown_text(dialog.apply_btn->text()), QString("Apply to Tags"));
        QVERIFY(!dialog.apply_btn->isEnabled());
        // The columns come from the fields in the pattern, so an empty pattern leaves the table
        // without even the filename column.
        QCOMPARE(dialog.preview_table->columnCount(), 0);
    }

    void fromname_preview() {
        ToolFiles f;
        f.add("tagged.mp3", "1 - Fixture Title.mp3");
        f.add("tagged.flac", "04 - New Song.flac");
        f.add("untagged.wav", "no match here.wav");
        // Without its extension the name is "02 - " and one more space. The pattern matches, but
        // the title it captures is only that space and ends up empty.
        f.add("tagged.mp3", "02 -  .mp3");
        TagFromFilenameDialog dialog(f.files, nullptr);
        dialog.set_pattern("{track} - {title}");
        QTableWidget* t = dialog.preview_table;
        QCOMPARE(headers(t), (QStringList{"Filename", "Track#", "Title"}));
        QCOMPARE(t->rowCount(), 4);
        QCOMPARE(cell_text(t, 0, 0), QString("1 - Fixture Title.mp3"));
        // The 1 in the file name is padded before it is shown and compared.
        QCOMPARE(cell_text(t, 0, 1), QString("01"));
        QVERIFY(is_changed_cell(t->item(0, 1))); // stored "3/12"
        QCOMPARE(cell_text(t, 0, 2), QString("Fixture Title"));
        QVERIFY(!is_changed_cell(t->item(0, 2))); // equal to the tag
        QCOMPARE(cell_text(t, 1, 2), QString("New Song"));
        QVERIFY(is_changed_cell(t->item(1, 2)));
        // When the pattern does not fit the name, each value column of that row carries the mark,
        // so the row cannot be taken for a partial match.
        for (int c : {1, 2}) {
            QCOMPARE(cell_text(t, 2, c), QString("[No Match]"));
            QVERIFY(is_problem_cell(t->item(2, c)));
        }
        // An empty capture gets its own text, apart from "[No Match]", because the rest of the row
        // is still valid.
        QCOMPARE(cell_text(t, 3, 2), QString("[Not in file]"));
        QVERIFY(is_problem_cell(t->item(3, 2)));
        QVERIFY(dialog.apply_btn->isEnabled());
        const auto data = dialog.get_tag_data();
        // The row without a match is left out, so the positions in the data do not follow the
        // table rows: data[2] belongs to table row 3. Its empty title stays in the map instead of
        // being dropped.
        QCOMPARE(int(data.size()), 3);
        QCOMPARE(data[2].tags, (ValueMap{{"track", "02"}, {"title", ""}}));

        dialog.zero_pad_checkbox->setChecked(false);
        // Turning padding off does more than skip the padding. The last file has "02" in its name
        // and now shows 2, so zeros already present are removed.
        QCOMPARE(cell_text(t, 0, 1), QString("1"));
        QCOMPARE(cell_text(t, 3, 1), QString("2"));

        // Only a wildcard: no columns, nothing to apply.
        dialog.set_pattern("{string}");
        QCOMPARE(t->columnCount(), 0);
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(!dialog.apply_btn->isEnabled());

        // Field names are read without regard to case, and a field used twice gets a column for
        // each use, in pattern order.
        dialog.set_pattern("{Title} {artist}{title}");
        QCOMPARE(headers(t), (QStringList{"Filename", "Title", "Artist", "Title"}));
    }

    void fromname_m4a_note() {
        ToolFiles f;
        f.add("tagged.mp3", "01 - A.mp3");
        f.add("aac.m4a", "02 - B.m4a");
        TagFromFilenameDialog dialog(f.files, nullptr);
        dialog.set_pattern("{track} - {title}");
        // The note needs three things together: an M4A file in the list, padding switched on, and
        // a number field in the pattern. The steps below take away one of the last two at a time.
        QVERIFY(!dialog.m4a_note_label->isHidden());
        dialog.zero_pad_checkbox->setChecked(false);
        QVERIFY(dialog.m4a_note_label->isHidden());
        dialog.zero_pad_checkbox->setChecked(true);
        // Padding is back on here, so the missing track field alone must keep the note hidden.
        dialog.set_pattern("{artist} - {title}");
        QVERIFY(dialog.m4a_note_label->isHidden());
    }

    void numbering_dialog() {
        ToolFiles f;
        f.add("tagged.mp3", "a.mp3");
        f.add("aac.m4a", "b.m4a");
        f.add("tagged.flac", "c.flac", {{"tracknumber", "03"}});
        // The dialog reads the selection from this table. Nothing is selected in it, so the choice
        // for selected files must be disabled and all files be preset.
        QTableWidget file_table(3, 3);
        AutoNumberingDialog dialog(f.files, &file_table, nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Auto-numbering"));
        QCOMPARE(dialog.minimumSize(), QSize(600, 400));
        QCOMPARE(dialog.start_spinbox->minimum(), 1);
        QCOMPARE(dialog.start_spinbox->maximum(), 9999);
        QCOMPARE(dialog.increment_spinbox->maximum(), 100);
        QVERIFY(has_label(&dialog, "Start from:") && has_label(&dialog, "Increment by:"));
        QCOMPARE(dialog.zero_pad_checkbox->text(),
                 QString("Zero-pad track numbers (01, 02, 03...)"));
        QVERIFY(dialog.all_files_radio->isChecked());
        QVERIFY(!dialog.selected_files_radio->isEnabled());
        QCOMPARE(dialog.selected_files_radio->text(), QString("Number selected files only"));
        QCOMPARE(headers(dialog.preview_table),
                 (QStringList{"Filename", "Current Track", "New Track"}));
        QCOMPARE(shown_text(dialog.apply_btn->text()), QString("Apply"));
        QVERIFY(dialog.apply_btn->isEnabled());
        // The first preview is there at once.
        QTableWidget* t = dialog.preview_table;
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(cell_text(t, 0, 1), QString("3/12"));
        QCOMPARE(cell_text(t, 0, 2), QString("01"));
        QVERIFY(is_changed_cell(t->item(0, 2)));
        // The M4A row shows 2 between 01 and 03 although padding is on, because the preview shows
        // what the file can hold.
        QCOMPARE(cell_text(t, 1, 2), QString("2"));
        QCOMPARE(cell_text(t, 2, 2), QString("03"));
        // The stored "03" equals the third number with its padding, so this row counts as
        // unchanged.
        QVERIFY(!is_changed_cell(t->item(2, 2)));
        QVERIFY(!dialog.m4a_note_label->isHidden());
        QCOMPARE(dialog.m4a_note_label->text(),
                 QString("Note: M4A files store track numbers as integers. Zero-padding will "
                         "not be retained."));

        // Each number is the start plus the row's position times the increment: 98, then 98 + 2 =
        // 100, then 98 + 2 * 2 = 102. Either spin box must refresh the preview on its own signal.
        dialog.start_spinbox->setValue(98);
        dialog.increment_spinbox->setValue(2);
        QCOMPARE(cell_text(t, 0, 2), QString("98"));
        QCOMPARE(cell_text(t, 2, 2), QString("102"));
        dialog.zero_pad_checkbox->setChecked(false);
        QVERIFY(dialog.m4a_note_label->isHidden());
        const auto data = dialog.get_numbering_data();
        QCOMPARE(int(data.size()), 3);
        QCOMPARE(data[1].track_number, QString("100"));
    }

    void numbering_selected_rows_in_table_order() {
        ToolFiles f;
        for (int i = 0; i < 10; ++i)
            f.add("tagged.mp3", QString("f%1.mp3").arg(i));
        QTableWidget file_table(10, 3);
        file_table.setSelectionBehavior(QAbstractItemView::SelectRows);
        // In this mode each selectRow call adds to the selection. With the usual extended
        // selection each call would replace the row before it, and only row 5 would be left.
        file_table.setSelectionMode(QAbstractItemView::MultiSelection);
        for (int row : {9, 2, 5})
            file_table.selectRow(row);
        // Built after the rows are selected, because the preset radio button and its file count
        // are expected right after construction.
        AutoNumberingDialog dialog(f.files, &file_table, nullptr);
        QVERIFY(dialog.selected_files_radio->isChecked());
        QCOMPARE(dialog.selected_files_radio->text(),
                 QString("Number selected files only (3 files)"));
        QTableWidget* t = dialog.preview_table;
        QCOMPARE(t->rowCount(), 3);
        // The rows were selected as 9, 2, 5, but the files come in table order, and the numbers
        // count positions within the selection: f9 is third and gets 03, not 10.
        QCOMPARE(cell_text(t, 0, 0), QString("f2.mp3"));
        QCOMPARE(cell_text(t, 1, 0), QString("f5.mp3"));
        QCOMPARE(cell_text(t, 2, 0), QString("f9.mp3"));
        QCOMPARE(cell_text(t, 2, 2), QString("03"));
        dialog.all_files_radio->setChecked(true);
        QCOMPARE(t->rowCount(), 10);
    }
};

// This macro supplies the main function and the application object that widgets need. The moc file
// is included after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestNameToolDialogs)
#include "test_name_tool_dialogs.moc"
