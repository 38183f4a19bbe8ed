/*
 * Numbers the given files in argument order and prints a JSON line for each with its present and
 * new track number. The new numbers are worked out for the whole list first, then printed, then
 * handed to cli_apply as a plan.
 */
#include "cli.h"
#include "cli_files.h"

#include "edit/name_plans.h"

int cli_number(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli number [--start N] [--step N] [--no-zero-pad] [--dry-run] "
                 "[--id3v2 3|4] FILE...";
    verb.flags = QStringList{"--no-zero-pad", "--dry-run"};
    verb.id3v2 = true;
    verb.numbers = {{"--start", 1, 9999}, {"--step", 1, 100}};
    VerbArgs args;
    if (!parse_verb_args(arguments, verb, &args))
        return args.refused_status();
    const OpenedFiles opened = open_files(args.operands);
    if (!opened.all_opened)
        return 1; // the numbers follow the files' places

    const std::vector<NumberingEntry> entries =
        numbering_entries(opened.raw(), {args.number("--start", 1), args.number("--step", 1),
                                         !args.has("--no-zero-pad")});
    // entries[i] is paired with operands[i], which holds only because a file that did not open has
    // already ended the verb. The lines come before cli_apply, so "current" is the value from
    // before the change.
    for (size_t i = 0; i < entries.size(); ++i) {
        const AudioFile& file = *entries[i].audio_file;
        cli_out(JsonLine()
                    .str("path", args.operands[int(i)])
                    .str("filename", file.filename)
                    .str("current", file.get_tag("tracknumber"))
                    .str("new", entries[i].track_number)
                    .text());
    }
    int status = 0;
    cli_apply(numbering_plan(entries), args, true, &status);
    return status;
}
