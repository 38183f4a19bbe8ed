/*
 * Turns a filename pattern into a preview of tag values for each file. Every change of the pattern
 * or the zero-pad box runs update_preview, which compiles the pattern, extracts an entry per file
 * and hands fill_preview a function that makes the table rows on demand. That function reads a
 * shared snapshot and not the dialog's members, because it can run after update_preview has
 * returned. The same entries are kept in preview_data, from which get_tag_data picks the valid
 * ones.
 */
#include "ui/dialogs/tag_from_filename_dialog.h"

#include "model/audio_file.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The value the name takes from the file name (the first pair of that name wins).
QString value_of(const TagPreviewEntry& entry, const QString& name) {
    const auto value = std::find_if(entry.tags.begin(), entry.tags.end(),
                                    [&](const auto& pair) { return pair.first == name; });
    return value != entry.tags.end() ? value->second : QString();
}

} // namespace

TagFromFilenameDialog::TagFromFilenameDialog(std::vector<std::shared_ptr<AudioFile>> files,
                                             QWidget* parent)
    : PatternDialog("Generate Tags from Filename", QSize(900, 600), "Apply to Tags",
                    std::move(files), true,
                    "Pattern will extract values from filename (without extension).  "
                    "{string} = wildcard (any text, ignored)",
                    parent) {
    // The note joins pattern_rows before finish_pattern_group, so it sits inside the box, below
    // the zero-pad box. It starts hidden, and update_preview decides when it shows.
    m4a_note_label =
        new QLabel("Note: M4A files store track/disc numbers as integers. Zero-padding will not be "
                   "retained.",
                   pattern_group);
    m4a_note_label->setStyleSheet("color: #CC6600;");
    m4a_note_label->hide();
    pattern_rows->addWidget(m4a_note_label);
    finish_pattern_group();
    // update_preview uses this pointer, so it must be set before the first change of the pattern.
    apply_btn = action_btn;
}

void TagFromFilenameDialog::update_preview() {
    const QString pattern = pattern_input->text().trimmed();
    const FilenamePattern compiled = compile_filename_pattern(pattern);
    // Without a usable pattern there are no names to head the columns, so the columns go along
    // with the rows.
    if (!compiled.usable()) {
        clear_preview(true);
        apply_btn->setEnabled(false);
        m4a_note_label->hide();
        return;
    }

    QStringList headers{"Filename"};
    for (const QString& name : compiled.names)
        headers << placeholder_heading(name);
    const bool zero_pad = zero_pad_checkbox->isChecked();
    // What each row shows, taken now: the rows may be made after the next change. A repeated
    // name has a column per occurrence; each shows the value that wins.
    struct Shown {
        QStringList file_names;
        QStringList names;
        std::vector<TagPreviewEntry> entries;
        std::vector<bool> changed; // by row, then column after the file name
    };
    auto shown = std::make_shared<Shown>();
    shown->names = compiled.names;
    shown->entries.reserve(audio_files.size());
    bool any_valid = false;
    bool any_m4a = false;
    for (const auto& file : audio_files) {
        any_m4a = any_m4a || file->extension == ".m4a";
        shown->file_names << file->filename;
        TagPreviewEntry entry = tag_preview_entry(file.get(), compiled, zero_pad);
        // One flag is pushed per name even for a file without a match, which keeps the list
        // rectangular: with three names, row 2 and name 1 are found at 2 * 3 + 1 = 7. The
        // comparison with the file's present tag is made now, not when the row is drawn.
        for (const QString& name : compiled.names)
            shown->changed.push_back(!entry.tags.empty() &&
                                     value_of(entry, name) !=
                                         file->get_tag(placeholder_tag_key(name)));
        // One valid file is enough to enable the action button; get_tag_data leaves the others
        // out.
        any_valid = any_valid || entry.valid;
        shown->entries.push_back(std::move(entry));
    }
    preview_data = shown->entries;
    // The lambda's copy of the shared pointer keeps the snapshot alive for rows made later, on
    // scrolling, resizing or the timer.
    fill_preview(
        int(audio_files.size()),
        [shown](int row) {
            const TagPreviewEntry& entry = shown->entries[size_t(row)];
            PreviewRow cells{preview_cell(shown->file_names[row])};
            for (int n = 0; n < shown->names.size(); ++n) {
                // An entry without tags means the pattern did not fit this name, so every column
                // after the file name says so.
                if (entry.tags.empty()) {
                    cells.push_back(problem_cell("[No Match]"));
                    continue;
                }
                // Empty text stands both for a name the entry lacks and for an empty value; it is
                // tested before the changed flag, so such a cell is never yellow.
                const QString text = value_of(entry, shown->names[n]);
                if (text.isEmpty())
                    cells.push_back(problem_cell("[Not in file]"));
                else if (shown->changed[size_t(row) * size_t(shown->names.size()) + size_t(n)])
                    cells.push_back(changed_cell(text));
                else
                    cells.push_back(preview_cell(text));
            }
            return cells;
        },
        headers);
    apply_btn->setEnabled(any_valid);
    // The note needs all three conditions: "{artist} - {title}" hides it even with M4A files
    // listed and the box ticked.
    const bool numbers = compiled.names.contains("track") || compiled.names.contains("disc");
    m4a_note_label->setVisible(zero_pad && any_m4a && numbers);
}

std::vector<TagPreviewEntry> TagFromFilenameDialog::get_tag_data() const {
    std::vector<TagPreviewEntry> valid;
    for (const TagPreviewEntry& entry : preview_data)
        if (entry.valid)
            valid.push_back(entry);
    return valid;
}
