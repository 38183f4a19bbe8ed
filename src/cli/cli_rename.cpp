/*
 * Renames files to names generated from their tags by a pattern. It first builds a candidate for
 * each opened file, judges the candidates together, prints a JSON line per file, and only then
 * renames. A single conflict stops the whole batch.
 */
#include "cli.h"
#include "cli_files.h"

#include "edit/rename_apply.h"
#include "tools/rename_pattern.h"

int cli_rename(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli rename --pattern P [--no-zero-pad] [--dry-run] FILE...";
    verb.flags = QStringList{"--no-zero-pad", "--dry-run"};
    verb.valued = QStringList{"--pattern"};
    verb.required = QStringList{"--pattern"};
    VerbArgs args;
    if (!parse_verb_args(arguments, verb, &args))
        return args.refused_status();
    // The parser only makes sure that --pattern was given, so a pattern of nothing but spaces gets
    // this far and is caught below.
    const QString pattern = args.values["--pattern"].trimmed();
    if (pattern.isEmpty()) {
        cli_err("the pattern is empty");
        return 1;
    }
    const OpenedFiles opened = open_files(args.operands);
    // A file that does not open leaves the others to go on, but the exit status stays 1 even if
    // their renames succeed.
    int status = opened.all_opened ? 0 : 1;

    const bool zero_pad = !args.has("--no-zero-pad");
    std::vector<RenameCandidate> candidates;
    for (const auto& file : opened.files) {
        const AudioFile& f = *file;
        candidates.push_back({f.filepath, f.filename,
                              generate_filename([&f](const QString& key) { return f.get_tag(key); },
                                                f.extension, pattern, zero_pad)});
    }
    const std::vector<RenameStatus> statuses = rename_statuses(candidates, listed_path_view());
    std::vector<RenameRequest> requests;
    // files, candidates and statuses run in parallel. The path comes from the opened file, not
    // from the operands, whose positions shift when a file did not open.
    for (size_t i = 0; i < opened.files.size(); ++i) {
        cli_out(JsonLine()
                    .str("path", opened.files[i]->filepath)
                    .str("current_name", candidates[i].current_name)
                    .str("new_name", candidates[i].new_name)
                    .str("status", rename_status_word(statuses[i]))
                    .text());
        // The request holds a plain pointer; the file stays owned by opened, which must outlive
        // apply_renames.
        if (statuses[i] == RenameStatus::Rename)
            requests.push_back({opened.files[i].get(), candidates[i].new_name});
    }
    // A dry run says what the real run would, and ends as it would.
    const int conflicts = count_status(statuses, RenameStatus::Conflict);
    if (conflicts > 0) {
        cli_err(QStringLiteral("%1 file(s) have conflicting target names; nothing renamed")
                    .arg(conflicts));
        return 1;
    }
    if (args.dry_run())
        return status;
    const RenameResult result = apply_renames(requests);
    for (const QString& error : result.errors)
        cli_err(error);
    return result.errors.isEmpty() ? status : 1;
}
