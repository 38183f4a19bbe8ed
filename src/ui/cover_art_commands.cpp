#include "ui/cover_art_label.h"

#include "model/cover_image.h"
#include "ui/corvanel.h"
#include "ui/prompts.h"
#include "ui/selection_rows.h"
#include "ui/write_failures.h"

#include <QFile>
#include <QStatusBar>

#include <iostream>

// Dropping a cover onto the view and removing it, for the file being edited or for every
// selected file in batch mode.

namespace {

std::vector<AudioFile*> selected_files(const Corvanel& window) {
    std::vector<AudioFile*> files;
    for (int row : rows_in_selection_order(window.file_table))
        if (size_t(row) < window.audio_files.size())
            files.push_back(window.audio_files[size_t(row)].get());
    return files;
}

} // namespace

void CoverArtLabel::add_cover_art(const QString& image_path) {
    Corvanel& window = *main_window;
    AudioFile& file = *window.current_file;
    // Recorded before the attempt, so the record exists also when the write fails.
    window._capture_undo_state({&file}, QString("Add cover art to %1").arg(file.filename));
    if (!file.add_cover_art(image_path, window.id3_version())) {
        // The new cover is still waiting in memory, where the next look would show it.
        reread_current_file(window);
        prompts().critical(&window, "Error", "Failed to add cover art.");
        return;
    }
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
    if (!ask_yes(&window, "Confirm",
                 QString("Add cover art to %1 selected files?").arg(files.size()), QMessageBox::No))
        return;
    window._capture_undo_state(files, QString("Add cover art to %1 files").arg(files.size()));
    const int version = window.id3_version();
    int added = 0;
    for (AudioFile* file : files) {
        try {
            if (file->add_cover_art(image_path, version))
                ++added;
            else
                reread_from_disk(*file);
        } catch (const std::exception& e) {
            std::cout << "Error adding cover art to " << file->filename.toStdString() << ": "
                      << failure_text(e).toStdString() << std::endl;
            reread_from_disk(*file);
        }
    }
    // The view shows what was dropped, whatever the count.
    QFile image(image_path);
    std::optional<QByteArray> bytes;
    if (image.open(QIODevice::ReadOnly))
        bytes = image.readAll();
    const CoverThumbnail thumb = show_cover(bytes);
    window._update_cover_info(!thumb.image.isNull() || thumb.too_large ? bytes : std::nullopt);
    window.statusBar()->showMessage(QString("Cover art added to %1 files").arg(added));
}

void CoverArtLabel::remove_cover_art() {
    if (!main_window)
        return;
    Corvanel& window = *main_window;
    if (!window.current_file) {
        if (window._batch_mode())
            remove_cover_art_from_selection();
        return;
    }
    AudioFile& file = *window.current_file;
    window._capture_undo_state({&file}, QString("Remove cover art from %1").arg(file.filename));
    if (!file.remove_cover_art(window.id3_version())) {
        // The removal is still waiting in memory, where the next look would show no cover.
        reread_current_file(window);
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
    window._capture_undo_state(files, QString("Remove cover art from %1 files").arg(files.size()));
    const int version = window.id3_version();
    int removed = 0;
    for (AudioFile* file : files) {
        try {
            if (file->remove_cover_art(version))
                ++removed;
            else
                reread_from_disk(*file);
        } catch (const std::exception& e) {
            std::cout << "Error removing cover art from " << file->filename.toStdString() << ": "
                      << failure_text(e).toStdString() << std::endl;
            reread_from_disk(*file);
        }
    }
    show_text("No cover art");
    window._update_cover_info(std::nullopt);
    window.statusBar()->showMessage(QString("Cover art removed from %1 files").arg(removed));
}
