#include "ui/corvanel.h"

#include "tools/error_report.h"

#include "text/tag_vocabulary.h"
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
    std::vector<FileChange> plan;
    for (int i = 0; i < data.tracks.size(); ++i) {
        const WebTrackRow& row = data.tracks[i];
        AudioFile* file = row.audio_file;
        if (!file && i < static_cast<int>(audio_files.size()))
            file = audio_files[static_cast<size_t>(i)].get();
        if (!file)
            continue;
        FileChange change{file, {}, std::nullopt, {}};
        for (const auto& field : data.common)
            if (const TagInfoEntry* info = tag_info(field.first))
                change.tags.emplace_back(info->key, field.second);
        // An empty number or title leaves the file's own one alone.
        if (!row.track_number.isEmpty())
            change.tags.emplace_back("tracknumber", row.track_number);
        if (!row.title.isEmpty())
            change.tags.emplace_back("title", row.title);
        plan.push_back(std::move(change));
    }
    if (plan.empty())
        return;

    const ApplyResult result = run_plan(plan, "Import Tags from Web");
    const int successes = result.done_count();
    const QStringList& errors = result.errors;
    const size_t target_count = plan.size();

    // A file whose write failed keeps the typing in the editor, still unsaved; reloading the
    // editor would pass it off as saved. A file outside the plan is shown afresh too.
    if (current_file && !holds_current_file(result.failed) && !holds_current_file(result.done))
        load_tag_editor();
    _pending_web_data.reset(); // `data` may be this very value: not used past here

    if (!errors.isEmpty()) {
        prompts().warning(
            this, "Import Completed with Errors",
            error_report(
                QString("Applied to %1 of %2 files.\n\nErrors:\n").arg(successes).arg(target_count),
                errors, true));
    } else {
        statusBar()->showMessage(QString("Imported tags from web to %1 files").arg(successes));
    }
}
