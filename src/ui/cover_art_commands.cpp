/*
 * Adds or removes cover art, on the file being edited or on the selected files in batch mode. The
 * single-file methods write through the AudioFile themselves and build their undo record from the
 * state noted around that write. The selection methods ask first, then put one change per file
 * into a plan and leave the writing to run_plan. After a successful write, or a finished plan, the
 * view, the window's cover info and the status bar are brought up to date.
 */
#include "ui/cover_art_label.h"

#include "edit/undo_restore.h"
#include "model/cover_image.h"
#include "model/image_file_read.h"
#include "ui/corvanel.h"
#include "ui/prompts.h"
#include "ui/selection_rows.h"

#include <QStatusBar>

#include <iostream>

// Dropping a cover onto the view and removing it, for the file being edited or for every
// selected file in batch mode.

namespace {

// The pointers are borrowed: window.audio_files goes on owning the files. A row without a file at
// its index is skipped, and a negative row is too, since it becomes a huge size_t. The callers
// take an empty result as nothing to do.
std::vector<AudioFile*> selected_files(const Corvanel& window) {
    std::vector<AudioFile*> files;
    for (int row : rows_in_selection_order(window.file_table))
        if (size_t(row) < window.audio_files.size())
            files.push_back(window.audio_files[size_t(row)].get());
    return files;
}

} // namespace

// Needs both main_window and current_file; take_cover_file comes here only when a file is current.
void CoverArtLabel::add_cover_art(const QString& image_path) {
    Corvanel& window = *main_window;
    AudioFile& file = *window.current_file;
    // The write has to sit between before_cover_write and after_cover_write, and the undo record
    // is built from this object only once both have run.
    WrittenFile written = before_cover_write(file);
    const bool added = file.add_cover_art(image_path, window.id3_version());
    after_cover_write(written);
    // Recorded also when the write failed, as a record taken before the attempt would be.
    push_undo_record(
        window.undo_stack,
        record_of_writes({written}, QString("Add cover art to %1").arg(file.filename)));
    if (!added) {
        // As on disk again, with only the typing in the editor still pending.
        window.reread_current_file();
        prompts().critical(&window, "Error", "Failed to add cover art.");
        return;
    }
    // Read back from the file instead of from image_path, so the view shows the cover the file now
    // holds.
    const std::optional<QByteArray> cover = file.get_cover_art_data();
    show_cover(cover);
    window._update_cover_info(cover);
    window.statusBar()->showMessage(QString("Cover art added to %1").arg(file.filename));
}

void CoverArtLabel::add_cover_art_to_selection(const QString& image_path) {
    Corvanel& window = *main_window;
    const std::vector<AudioFile*> files = selected_files(window);
    if (files.empty())
        return;
    // Asked before the image is read or a plan is built, so a refusal leaves the files, the undo
    // stack and the view as they were.
    if (!ask_yes(&window, "Confirm",
                 QString("Add cover art to %1 selected files?").arg(files.size()), QMessageBox::No))
        return;
    // Read once for every file. When it cannot be read, each file fails with the reason, as
    // it would on its own.
    ImageFileRead image = read_image_file(image_path);
    const std::optional<QByteArray> bytes = std::move(image.bytes);
    const QString read_error = QString("%1: '%2'").arg(image.error, image_path);
    std::vector<FileChange> plan;
    plan.reserve(files.size());
    // Each change carries either the cover or a step that throws. The lambda keeps its own copy of
    // read_error, as the change is run after this loop. QByteArray shares its data between copies,
    // so many files do not mean many copies of the image.
    for (AudioFile* file : files) {
        FileChange change{file, {}, std::nullopt, {}};
        if (bytes)
            change.cover = CoverEdit{*bytes, cover_is_jpeg_name(image_path)};
        else
            change.extra = [read_error](AudioFile&) { throw AudioFileError(read_error); };
        plan.push_back(std::move(change));
    }
    const ApplyResult result =
        window.run_plan(plan, QString("Add cover art to %1 files").arg(files.size()));
    // Failures are listed on standard output, while the status bar gives the count of files done:
    // 2 failures out of 10 read as "Cover art added to 8 files".
    for (const QString& error : result.errors)
        std::cout << "Error adding cover art to " << error.toStdString() << std::endl;
    const int added = result.done_count();
    // The view shows what was dropped, whatever the count.
    const CoverThumbnail thumb = show_cover(bytes);
    // The window gets the bytes when the view shows a picture or the too-large notice, and nothing
    // when the image could not be read or decoded.
    window._update_cover_info(!thumb.image.isNull() || thumb.too_large ? bytes : std::nullopt);
    window.statusBar()->showMessage(QString("Cover art added to %1 files").arg(added));
}

void CoverArtLabel::remove_cover_art() {
    if (!main_window)
        return;
    Corvanel& window = *main_window;
    // Without a current file the request goes to the selection in batch mode, and otherwise does
    // nothing.
    if (!window.current_file) {
        if (window._batch_mode())
            remove_cover_art_from_selection();
        return;
    }
    AudioFile& file = *window.current_file;
    WrittenFile written = before_cover_write(file);
    const bool removed = file.remove_cover_art(window.id3_version());
    after_cover_write(written);
    push_undo_record(
        window.undo_stack,
        record_of_writes({written}, QString("Remove cover art from %1").arg(file.filename)));
    if (!removed) {
        // As on disk again, with only the typing in the editor still pending.
        window.reread_current_file();
        prompts().critical(&window, "Error", "Failed to remove cover art.");
        return;
    }
    show_text("No cover art");
    window._update_cover_info(std::nullopt);
    window.statusBar()->showMessage(QString("Cover art removed from %1").arg(file.filename));
}

void CoverArtLabel::remove_cover_art_from_selection() {
    Corvanel& window = *main_window;
    const std::vector<AudioFile*> files = selected_files(window);
    if (files.empty())
        return;
    if (!ask_yes(&window, "Confirm",
                 QString("Remove cover art from %1 selected files?").arg(files.size()),
                 QMessageBox::No))
        return;
    std::vector<FileChange> plan;
    plan.reserve(files.size());
    // A CoverEdit that is present but empty asks for the cover to be removed. A plain std::nullopt
    // in its place, as add_cover_art_to_selection starts with, means no cover edit at all.
    for (AudioFile* file : files)
        plan.push_back({file, {}, CoverEdit{std::nullopt, std::nullopt}, {}});
    const ApplyResult result =
        window.run_plan(plan, QString("Remove cover art from %1 files").arg(files.size()));
    for (const QString& error : result.errors)
        std::cout << "Error removing cover art from " << error.toStdString() << std::endl;
    const int removed = result.done_count();
    // The view is emptied whatever the count, so also when some of the removals failed.
    show_text("No cover art");
    window._update_cover_info(std::nullopt);
    window.statusBar()->showMessage(QString("Cover art removed from %1 files").arg(removed));
}
