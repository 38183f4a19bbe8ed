#include "cli.h"
#include "cli_tool_args.h"

#include "model/tag_vocabulary.h"
#include "tools/find_replace.h"

int cli_replace(const QStringList& arguments) {
    const QString usage = "usage: corvanel-cli replace --find F [--replace R] [--case-sensitive] "
                          "[--tags KEY,...] [--dry-run] [--id3v2 3|4] FILE...";
    ToolArgs args;
    if (!parse_tool_args(arguments, {"--case-sensitive"}, {"--find", "--replace"}, file_tag_keys(),
                         usage, &args))
        return 1;
    // Both texts are used exactly as given, spaces included.
    const QString find = args.values.value("--find");
    if (find.isEmpty()) {
        cli_err("--find takes a text that is not empty");
        cli_err(usage);
        return 1;
    }
    const QString replacement = args.values.value("--replace");
    const bool case_sensitive = args.flags.contains("--case-sensitive");
    if (args.tags.isEmpty())
        args.tags = file_tag_keys();
    return run_text_tool(args, [&](const QString& value) {
        return replace_text(value, find, replacement, case_sensitive);
    });
}
