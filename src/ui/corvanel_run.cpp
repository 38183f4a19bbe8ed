#include "ui/corvanel.h"

#include "edit/undo_restore.h"
#include "ui/prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

ApplyResult Corvanel::run_plan(const std::vector<FileChange>& plan, const QString& undo_description,
                               bool reload_after_save) {
    if (_plan_running) {
        // A second command while files are being written would race with the first.
        ApplyResult refused;
        refused.planned = int(plan.size());
        refused.stopped = true;
        return refused;
    }
    _plan_running = true;
    const int total = int(plan.size());
    ApplyOptions options;
    options.id3v2_version = id3_version();
    options.reload_after_save = reload_after_save;
    // Rows are refreshed while the workers write, a few hundred at a time, so the end of a
    // big run does not stop the window for the whole table at once. Nothing moves rows
    // during a run.
    QHash<QString, int> row_of_path;
    bool rows_known = false;
    std::vector<std::pair<int, AudioFile*>> pending_rows;
    std::vector<int> columns_to_refit; // fitted once, after the last row
    options.after_each = [&](AudioFile& file, bool ok) {
        // The loop has read the failed file back; the editor's typing goes on top again.
        if (!ok && current_file.get() == &file)
            keep_current_typing();
        if (!rows_known) {
            row_of_path = _row_index();
            rows_known = true;
        }
        const auto it = row_of_path.constFind(file.filepath);
        if (it != row_of_path.constEnd())
            pending_rows.emplace_back(it.value(), &file);
    };
    const auto refresh_pending = [&] {
        _refresh_rows(pending_rows, &columns_to_refit);
        pending_rows.clear();
    };

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Progress> progress;
    qint64 last_advance = 0;
    options.tick_ms = std::max(10, load_progress_interval_ms);
    options.tick = [&](int treated, int) {
        if (!progress && timer.elapsed() >= write_progress_delay_ms)
            progress = prompts().progress(this, "Saving Files", total);
        if (!pending_rows.empty() && timer.elapsed() - last_advance >= load_progress_interval_ms)
            refresh_pending();
        if (!progress && timer.elapsed() - last_advance >= load_progress_interval_ms) {
            // Before the dialog shows, the window still repaints, but takes no input.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            last_advance = timer.elapsed();
        } else if (progress && (last_advance < 0 ||
                                timer.elapsed() - last_advance >= load_progress_interval_ms)) {
            progress->advance(treated,
                              QString("Saving file %1 of %2...").arg(treated + 1).arg(total));
            last_advance = timer.elapsed();
            if (progress->was_canceled())
                return false;
        }
        return true;
    };

    const ApplyResult result = apply_plan(plan, options);
    progress.reset();
    _plan_running = false;

    // The record holds what each written file's write changed, and nothing of the files
    // that failed or were never reached: undo touches exactly what was written.
    if (!undo_description.isEmpty() && !result.written.empty())
        push_undo_record(undo_stack, record_of_writes(result.written, undo_description));
    _note_files_changed_on_disk(result.written);
    refresh_pending();
    for (const int column : columns_to_refit)
        file_table->resizeColumnToContents(column);
    if (holds_current_file(result.done))
        load_tag_editor();
    if (result.stopped)
        prompts().information(this, "Cancelled",
                              QString("Stopped after %1 of %2 files: %3 written, the other "
                                      "files left unchanged.")
                                  .arg(result.touched.size())
                                  .arg(total)
                                  .arg(result.done_count()));
    return result;
}

void Corvanel::_note_files_changed_on_disk(const std::vector<WrittenFile>& written) {
    const QString note = changed_on_disk_note(written);
    if (note.isEmpty())
        return;
    // Each command reports its own outcome in the status bar when the run returns; the note
    // comes after that, so it is the one that stays.
    QTimer::singleShot(0, this, [this, note] { statusBar()->showMessage(note); });
}
