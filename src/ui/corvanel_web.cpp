#include "ui/corvanel.h"

#include "tools/error_report.h"

#include "model/tag_vocabulary.h"
#include "ui/prompts.h"
#include "ui/web_scrape_dialog.h"

#include <QStatusBar>

#include <exception>

void Corvanel::open_web_scrape_dialog() {
    WebScrapeDialog dialog(audio_files, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const WebApplyData data = dialog.get_apply_data();
    if (data.common.isEmpty() && data.tracks.isEmpty())
        return;
    if (audio_files.empty()) {
        // Kept until files are loaded; load_files offers to apply it then.
        _pending_web_data = data;
        statusBar()->showMessage(QString("Web tags stored (%1 tracks). Load audio files to apply.")
                                     .arg(data.tracks.size()));
        return;
    }
    _apply_web_data(data);
}

void Corvanel::_apply_web_data(const WebApplyData& data) {
    // Rows map to files by position only. Rows handed back by the dialog name their file;
    // stored rows take the loaded file at their position, and rows past the last file go.
    struct Target {
        AudioFile* file;
        QString track_number;
        QString title;
    };
    std::vector<Target> targets;
    for (int i = 0; i < data.tracks.size(); ++i) {
        const WebTrackRow& row = data.tracks[i];
        AudioFile* file = row.audio_file;
        if (!file && i < static_cast<int>(audio_files.size()))
            file = audio_files[static_cast<size_t>(i)].get();
        if (file)
            targets.push_back({file, row.track_number, row.title});
    }
    if (targets.empty())
        return;

    std::vector<AudioFile*> files;
    for (const Target& target : targets)
        files.push_back(target.file);
    _capture_undo_state(files, "Import Tags from Web");

    const int version = id3_version();
    int successes = 0;
    QStringList errors;
    for (const Target& target : targets) {
        AudioFile* file = target.file;
        try {
            for (const auto& field : data.common)
                if (const TagInfoEntry* info = tag_info(field.first))
                    file->set_tag(info->key, field.second);
            // An empty number or title leaves the file's own one alone.
            if (!target.track_number.isEmpty())
                file->set_tag("tracknumber", target.track_number);
            if (!target.title.isEmpty())
                file->set_tag("title", target.title);
            file->save(version);
            file->load();
            ++successes;
        } catch (const std::exception& e) {
            errors << QString("%1: %2").arg(file->filename, failure_text(e));
            // Drop what could not be written, so the table shows the file as it is on disk
            // and no later save writes these values behind the user's back.
            try {
                file->load();
            } catch (const std::exception&) {
            }
        }
    }

    _update_rows_in_table(files);
    if (current_file)
        load_tag_editor();
    _pending_web_data.reset(); // `data` may be this very value: not used past here

    if (!errors.isEmpty()) {
        prompts().warning(this, "Import Completed with Errors",
                          error_report(QString("Applied to %1 of %2 files.\n\nErrors:\n")
                                           .arg(successes)
                                           .arg(targets.size()),
                                       errors, true));
    } else {
        statusBar()->showMessage(QString("Imported tags from web to %1 files").arg(successes));
    }
}
