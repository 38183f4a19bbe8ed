#include "cli.h"
#include "cli_files.h"

#include "edit/tool_plans.h"

#include <QSet>

// Empties the ten tags and removes the cover art of each file, as "Strip All Tags" does.
int cli_strip(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli strip [--dry-run] [--id3v2 3|4] FILE...";
    verb.flags = QStringList{"--dry-run"};
    verb.id3v2 = true;
    VerbArgs args;
    if (!parse_verb_args(arguments, verb, &args))
        return args.refused_status();
    const OpenedFiles opened = open_files(args.operands);
    int status = opened.all_opened ? 0 : 1;
    std::vector<FileChange> plan;
    plan.reserve(opened.files.size());
    for (const auto& file : opened.files)
        plan.push_back(strip_tags_change(file.get()));
    QSet<const AudioFile*> failed;
    const ApplyResult result = cli_apply(plan, args, false, &status);
    for (const AudioFile* file : result.failed)
        failed.insert(file);
    // One line per file that could be opened, a failed one included, so a script can pair
    // the lines with its files.
    for (const auto& file : opened.files)
        cli_out(JsonLine()
                    .str("path", file->filepath)
                    .boolean("stripped", !failed.contains(file.get()))
                    .text());
    return status;
}
