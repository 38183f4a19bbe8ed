/*
 * Changes the letter case of chosen tags. The verb only settles the mode and the tag keys;
 * run_text_tool opens the files, calls back for the changes, writes them and prints the result.
 */
#include "cli.h"
#include "cli_files.h"

#include "text/tag_vocabulary.h"
#include "tools/case_convert.h"

namespace {

QStringList case_keys(bool (*which)(const QString&)) {
    QStringList keys;
    for (const auto& info : TAG_INFO())
        if (which(info.name))
            keys << info.key;
    return keys;
}

} // namespace

int cli_case(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli case --mode title|upper|lower [--tags KEY,...] "
                 "[--dry-run] [--id3v2 3|4] FILE...";
    verb.flags = QStringList{"--dry-run"};
    verb.valued = QStringList{"--mode"};
    verb.id3v2 = true;
    verb.tags = case_keys(case_tool_offers);
    VerbArgs args;
    if (!parse_verb_args(arguments, verb, &args))
        return args.refused_status();
    // An absent --mode reads as an empty string and ends in the last branch below, so it is
    // refused like an unknown mode.
    const QString mode_name = args.values.value("--mode");
    CaseMode mode;
    if (mode_name == "title") {
        mode = CaseMode::Title;
    } else if (mode_name == "upper") {
        mode = CaseMode::Upper;
    } else if (mode_name == "lower") {
        mode = CaseMode::Lower;
    } else {
        cli_err("--mode takes title, upper or lower");
        cli_err(verb.usage);
        return 1;
    }
    if (args.tags.isEmpty())
        args.tags = case_keys(case_tool_ticks_at_start);
    // The callback's tag number indexes this list, and run_text_tool uses the same list to turn
    // numbers back into keys, so it must stay unchanged from here on.
    const QStringList& keys = args.tags;
    return run_text_tool(args, [&](const std::vector<AudioFile*>& files) {
        return collect_case_changes(
            int(files.size()), keys.size(),
            [&](int file, int tag) { return files[size_t(file)]->get_tag(keys[tag]); }, mode);
    });
}
