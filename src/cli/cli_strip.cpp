#include "cli.h"
#include "cli_tool_args.h"
#include "json_line.h"

#include "edit/tool_plans.h"

#include <QSet>

// Empties the ten tags and removes the cover art of each file, as "Strip All Tags" does.
int cli_strip(const QStringList& arguments) {
    const QString usage = "usage: corvanel-cli strip [--dry-run] [--id3v2 3|4] FILE...";
    ToolArgs args;
    if (!parse_tool_args(arguments, {}, {}, {}, usage, &args))
        return 1;
    int status = 0;
    const std::vector<std::unique_ptr<AudioFile>> files = open_files(args.files, &status);
    std::vector<FileChange> plan;
    plan.reserve(files.size());
    for (const auto& file : files)
        plan.push_back(strip_tags_change(file.get()));
    QSet<const AudioFile*> failed;
    if (!args.dry_run) {
        ApplyOptions options;
        options.jobs = cli_jobs();
        options.id3v2_version = args.id3v2_version;
        options.reload_after_save = false;
        const ApplyResult result = apply_plan(plan, options);
        for (const QString& error : result.errors)
            cli_err(error);
        for (const AudioFile* file : result.failed)
            failed.insert(file);
        if (!result.ok())
            status = 1;
    }
    // One line per file that could be opened, a failed one included, so a script can pair
    // the lines with its files.
    for (const auto& file : files)
        cli_out(JsonLine()
                    .str("path", file->filepath)
                    .boolean("stripped", !failed.contains(file.get()))
                    .text());
    return status;
}
