#include "cli.h"
#include "cli_name_options.h"
#include "json_line.h"

#include "edit/rename_apply.h"
#include "model/diagnostics.h"
#include "tools/rename_pattern.h"

int cli_rename(const QStringList& args) {
    NameVerbOptions options;
    if (!parse_name_options(args, TakesPattern, &options))
        return 1;
    const QString pattern = options.pattern.trimmed();
    if (pattern.isEmpty()) {
        cli_err("the pattern is empty");
        return 1;
    }
    set_diagnostic_stream(stderr);
    std::vector<std::unique_ptr<AudioFile>> files;
    if (!open_files(options.files, &files))
        return 1;

    std::vector<RenameCandidate> candidates;
    for (const auto& file : files) {
        const AudioFile& f = *file;
        candidates.push_back({f.filepath, f.filename,
                              generate_filename([&f](const QString& key) { return f.get_tag(key); },
                                                f.extension, pattern, options.zero_pad)});
    }
    const std::vector<RenameStatus> statuses = rename_statuses(candidates, listed_path_view());
    std::vector<RenameRequest> requests;
    for (size_t i = 0; i < files.size(); ++i) {
        cli_out(JsonLine()
                    .str("path", options.files[int(i)])
                    .str("current_name", candidates[i].current_name)
                    .str("new_name", candidates[i].new_name)
                    .str("status", rename_status_word(statuses[i]))
                    .text());
        if (statuses[i] == RenameStatus::Rename)
            requests.push_back({files[i].get(), candidates[i].new_name});
    }
    if (options.dry_run)
        return 0;
    const int conflicts = count_status(statuses, RenameStatus::Conflict);
    if (conflicts > 0) {
        cli_err(QStringLiteral("%1 file(s) have conflicting target names; nothing renamed")
                    .arg(conflicts));
        return 1;
    }
    const RenameResult result = apply_renames(requests);
    for (const QString& error : result.errors)
        cli_err(error);
    return result.errors.isEmpty() ? 0 : 1;
}
