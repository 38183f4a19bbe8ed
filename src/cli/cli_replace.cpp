/*
 * Replaces a text in the chosen tags of the given files, leaving the reading, writing and printing
 * to run_text_tool.
 */
#include "cli.h"
#include "cli_files.h"

#include "text/tag_vocabulary.h"
#include "tools/find_replace.h"

int cli_replace(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli replace --find F [--replace R] [--case-sensitive] "
                 "[--tags KEY,...] [--dry-run] [--id3v2 3|4] FILE...";
    verb.flags = QStringList{"--case-sensitive", "--dry-run"};
    verb.valued = QStringList{"--find", "--replace"};
    verb.id3v2 = true;
    verb.tags = file_tag_keys();
    VerbArgs args;
    if (!parse_verb_args(arguments, verb, &args))
        return args.refused_status();
    // Both texts are used exactly as given, spaces included.
    const QString find = args.values.value("--find");
    // --find is not among the required options, so this check also catches its absence.
    if (find.isEmpty()) {
        cli_err("--find takes a text that is not empty");
        cli_err(verb.usage);
        return 1;
    }
    // Without --replace this is empty, so the found text is deleted.
    const QString replacement = args.values.value("--replace");
    const bool case_sensitive = args.has("--case-sensitive");
    // The parser refuses a --tags that names nothing, so an empty list means the option was not
    // given.
    if (args.tags.isEmpty())
        args.tags = file_tag_keys();
    return run_text_tool(args, [&](const QString& value) {
        return replace_text(value, find, replacement, case_sensitive);
    });
}
