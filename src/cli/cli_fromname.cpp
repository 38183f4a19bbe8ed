/*
 * Fills tags from file names by a pattern. Each opened file gets a preview entry and a printed
 * line, and the collected entries then become one plan for cli_apply.
 */
#include "cli.h"
#include "cli_files.h"

#include "edit/name_plans.h"

int cli_fromname(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli fromname --pattern P [--no-zero-pad] [--dry-run] "
                 "[--id3v2 3|4] FILE...";
    verb.flags = QStringList{"--no-zero-pad", "--dry-run"};
    verb.valued = QStringList{"--pattern"};
    verb.required = QStringList{"--pattern"};
    verb.id3v2 = true;
    VerbArgs args;
    if (!parse_verb_args(arguments, verb, &args))
        return args.refused_status();
    const FilenamePattern pattern = compile_filename_pattern(args.values["--pattern"].trimmed());
    // Refused before a file is opened, as such a pattern could not yield a value.
    if (!pattern.usable()) {
        cli_err("the pattern has no placeholder to take a value from");
        return 1;
    }
    const OpenedFiles opened = open_files(args.operands);
    int status = opened.all_opened ? 0 : 1;

    std::vector<TagPreviewEntry> entries;
    for (AudioFile* file : opened.raw()) {
        entries.push_back(tag_preview_entry(file, pattern, !args.has("--no-zero-pad")));
        // This reference is good for the current round only, since the next push_back may move the
        // entries.
        const TagPreviewEntry& entry = entries.back();
        JsonLine line;
        line.str("path", file->filepath).str("filename", file->filename);
        // A name that gave no tags prints null rather than an empty object.
        if (entry.tags.empty()) {
            line.null("values");
        } else {
            JsonLine map;
            for (const auto& [name, value] : entry.tags)
                map.str(name, value);
            line.raw("values", map.text());
        }
        cli_out(line.boolean("valid", entry.valid).text());
    }
    // The lines above are out before anything is written, so they show what the names yield; a
    // failed write appears only on standard error and in the status.
    cli_apply(tags_from_names_plan(entries), args, false, &status);
    return status;
}
