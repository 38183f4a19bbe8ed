/*
 * Parses the arguments of the batch tools and runs a text transformation over the tags of many
 * files. parse_tool_args fills a ToolArgs, open_files turns its paths into AudioFile objects, and
 * run_text_tool collects the changes, writes them unless it is a dry run, and prints them. A
 * change names its file and tag by index, so the file vector and the key list must stay as they
 * are until the last line is printed.
 */
#include "cli_tool_args.h"

#include "cli.h"
#include "cli_options.h"
#include "json_line.h"

#include "edit/tool_plans.h"
#include "model/diagnostics.h"
#include "model/local_names.h"
#include "model/tag_vocabulary.h"
#include "tools/text_changes.h"

namespace {

bool refuse(const QString& reason, const QString& usage) {
    cli_err(reason);
    cli_err(usage);
    return false;
}

} // namespace

// On false, *out may be partly filled and should not be used. An option that is in neither set, or
// --tags with no allowed tags, is refused as unknown.
bool parse_tool_args(const QStringList& args, const QSet<QString>& flags,
                     const QSet<QString>& valued, const QStringList& allowed_tags,
                     const QString& usage, ToolArgs* out) {
    *out = ToolArgs{};
    const bool taken = take_options(
        args,
        [&](int* i) {
            const QString& a = args[*i];
            if (a == "--dry-run") {
                out->dry_run = true;
            } else if (flags.contains(a)) {
                out->flags.insert(a);
            } else if (a == "--id3v2" || (a == "--tags" && !allowed_tags.isEmpty()) ||
                       valued.contains(a)) {
                // Checked before the index moves, since args[++*i] past the end would be out of
                // bounds.
                if (*i + 1 >= args.size())
                    return refuse(QStringLiteral("%1 takes a value").arg(a), usage);
                const QString value = shown_path(args[++*i]);
                if (a == "--id3v2") {
                    const int version = id3v2_version_named(value);
                    if (version == 0)
                        return refuse("--id3v2 takes 3 or 4", usage);
                    out->id3v2_version = version;
                } else if (a == "--tags") {
                    const QStringList named = value.split(',', Qt::SkipEmptyParts);
                    if (named.isEmpty())
                        return refuse("--tags names no tag", usage);
                    // Every name is checked before one is stored, so a list with one wrong name
                    // adds nothing.
                    for (const QString& key : named)
                        if (!allowed_tags.contains(key.trimmed().toLower()))
                            return refuse(
                                QStringLiteral("not a tag this verb works on: %1 (one of %2)")
                                    .arg(key, allowed_tags.join(',')),
                                usage);
                    // The order of the tags is always the table's, whatever order they came in.
                    for (const QString& key : file_tag_keys())
                        for (const QString& n : named)
                            if (n.trimmed().toLower() == key && !out->tags.contains(key))
                                out->tags << key;
                } else {
                    // A repeated option keeps its last value.
                    out->values.insert(a, value);
                }
            } else {
                return refuse(QStringLiteral("unknown option: %1").arg(a), usage);
            }
            return true;
        },
        &out->files);
    if (!taken)
        return false;
    if (out->files.isEmpty())
        return refuse("no file given", usage);
    return true;
}

// *status is only ever set to 1, so the caller has to start it at 0. Files that fail are left out,
// so a position in the result need not match the position in paths. Exceptions other than
// AudioFileError pass through to the caller.
std::vector<std::unique_ptr<AudioFile>> open_files(const QStringList& paths, int* status) {
    set_diagnostic_stream(stderr);
    std::vector<std::unique_ptr<AudioFile>> files;
    files.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        try {
            files.push_back(std::make_unique<AudioFile>(path));
        } catch (const AudioFileError& e) {
            cli_err(e.text);
            *status = 1;
        }
    }
    return files;
}

int run_text_tool(const ToolArgs& args, const std::function<QString(const QString&)>& transform) {
    int status = 0;
    const std::vector<std::unique_ptr<AudioFile>> files = open_files(args.files, &status);
    const QStringList& keys = args.tags;
    // With the keys artist and title, a change with file 1 and tag 0 means the artist of files[1].
    const std::vector<TextChange> changes = collect_text_changes(
        int(files.size()), keys.size(),
        [&](int file, int tag) { return files[size_t(file)]->get_tag(keys[tag]); }, transform);

    std::vector<TagValueChange> plan_input;
    // The plan holds plain pointers into files, which keeps ownership and lives to the end of the
    // function.
    plan_input.reserve(changes.size());
    for (const TextChange& c : changes)
        plan_input.push_back({files[size_t(c.file)].get(), keys[c.tag], c.after});
    QSet<const AudioFile*> written;
    if (!args.dry_run) {
        ApplyOptions options;
        options.jobs = cli_jobs();
        options.id3v2_version = args.id3v2_version;
        // The lines below need no reread: before and after come from the collected change, and the
        // file gives only its path and name.
        options.reload_after_save = false;
        const ApplyResult result = apply_plan(group_by_file(plan_input), options);
        for (const QString& error : result.errors)
            cli_err(error);
        if (!result.ok())
            status = 1;
        // Files are told apart by address, so the same path given twice counts as two files.
        for (const AudioFile* file : result.done)
            written.insert(file);
    }
    for (const TextChange& c : changes) {
        const AudioFile* file = files[size_t(c.file)].get();
        // If file A with two changes is written and file B with one is not, two lines are printed.
        // A dry run skips nothing.
        if (!args.dry_run && !written.contains(file))
            continue;
        cli_out(JsonLine()
                    .str("path", file->filepath)
                    .str("filename", file->filename)
                    .str("tag", keys[c.tag])
                    .str("before", c.before)
                    .str("after", c.after)
                    .text());
    }
    return status;
}
