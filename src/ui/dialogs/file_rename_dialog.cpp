/*
 * Turns a name pattern into a new name for each file and judges the names together before any
 * rename is offered. update_preview() generates the names, gets a status for each from
 * rename_statuses(), keeps the outcome in preview_data and draws it. A single conflict disables
 * the button for the whole batch. get_rename_data() then hands over the entries marked valid; the
 * disk is not changed here.
 */
#include "ui/dialogs/file_rename_dialog.h"

#include "edit/rename_apply.h"
#include "model/audio_file.h"
#include "tools/rename_pattern.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// update_preview() uses conflict_label and rename_btn without a null check, so it must not run
// before both are set. disk_view starts as listed_path_view and can be replaced by another source.
FileRenameDialog::FileRenameDialog(std::vector<std::shared_ptr<AudioFile>> files, QWidget* parent)
    : PatternDialog("Rename Files from Tags", QSize(800, 600), "Rename Files", std::move(files),
                    false,
                    "Available tags: {track}, {disc}, {title}, {artist}, {album}, "
                    "{albumartist}, {date}, {genre}, {composer}",
                    parent),
      disk_view(listed_path_view) {
    finish_pattern_group();
    preview_table->setColumnCount(2);
    preview_table->setHorizontalHeaderLabels({"Current Filename", "New Filename"});
    conflict_label = new QLabel(this);
    add_below_preview(conflict_label);
    rename_btn = action_btn;
}

// The free function sees the file only through a tag lookup and its extension. An empty result
// means the pattern cannot be filled.
QString FileRenameDialog::generate_filename(const AudioFile& file, const QString& pattern) const {
    return ::generate_filename([&file](const QString& key) { return file.get_tag(key); },
                               file.extension, pattern, zero_pad_checkbox->isChecked());
}

void FileRenameDialog::update_preview() {
    // Spaces around the pattern do not count, so a pattern of spaces alone is handled as empty.
    const QString pattern = pattern_input->text().trimmed();
    if (pattern.isEmpty()) {
        clear_preview();
        rename_btn->setEnabled(false);
        conflict_label->clear();
        return;
    }

    // All names are generated before any is judged, because whether a target is a duplicate
    // depends on the other files too.
    std::vector<RenameCandidate> candidates;
    candidates.reserve(audio_files.size());
    for (const auto& file : audio_files)
        candidates.push_back({file->filepath, file->filename, generate_filename(*file, pattern)});
    const std::vector<RenameStatus> statuses = rename_statuses(candidates, disk_view());

    preview_data.clear();
    preview_data.reserve(audio_files.size());
    for (size_t i = 0; i < audio_files.size(); ++i) {
        const RenameCandidate& c = candidates[i];
        // Candidates and statuses are read at the file's own index, so no file may be skipped
        // above. The entry holds a plain pointer; audio_files keeps the object alive.
        preview_data.push_back({audio_files[i].get(), c.current_name, c.new_name,
                                statuses[i] == RenameStatus::Rename, statuses[i]});
    }
    // The callback owns a copy of the entries, so a row made later does not depend on the member,
    // which the next preview refills.
    fill_preview(int(audio_files.size()), [entries = preview_data](int row) {
        const RenamePreviewEntry& e = entries[size_t(row)];
        QTableWidgetItem* current = preview_cell(e.current_name);
        switch (e.status) {
        case RenameStatus::Conflict:
            return PreviewRow{current,
                              problem_cell(e.new_name, "Conflict: duplicate target filename")};
        case RenameStatus::Rename:
            return PreviewRow{current, changed_cell(e.new_name)};
        case RenameStatus::Invalid:
            // The new name is empty in this case, so a fixed text stands in for it.
            return PreviewRow{current, problem_cell("[Invalid Pattern]")};
        case RenameStatus::Unchanged:
            break;
        }
        return PreviewRow{current, preview_cell(e.new_name)};
    });

    // With 10 files of which 2 conflict, the button is off even if the other 8 could be renamed.
    // Invalid and unchanged files do not block; they are just left out.
    const int conflicts = count_status(statuses, RenameStatus::Conflict);
    if (conflicts > 0) {
        conflict_label->setText(
            QString("\u26A0 %1 file(s) have conflicting target names (shown in red)")
                .arg(conflicts));
        conflict_label->setStyleSheet("color: #c00;");
        rename_btn->setEnabled(false);
    } else {
        conflict_label->clear();
        rename_btn->setEnabled(count_status(statuses, RenameStatus::Rename) > 0);
    }
}

// Keeps the list order and drops unchanged, invalid and conflicting entries, as `valid` is set for
// the Rename status alone.
std::vector<RenamePreviewEntry> FileRenameDialog::get_rename_data() const {
    std::vector<RenamePreviewEntry> valid;
    for (const RenamePreviewEntry& entry : preview_data)
        if (entry.valid)
            valid.push_back(entry);
    return valid;
}
