#include "cli.h"
#include "cli_tool_args.h"
#include "json_line.h"

#include "edit/tool_plans.h"
#include "model/tag_vocabulary.h"
#include "tools/case_convert.h"
#include "tools/encoding_changes.h"
#include "tools/encoding_repair.h"
#include "tools/legacy_encodings.h"

#include <QFileInfo>
#include <QSet>

int cli_fix_encoding(const QStringList& arguments) {
    const QString usage = "usage: corvanel-cli fix-encoding [--encoding NAME] [--tags KEY,...] "
                          "[--dry-run] [--id3v2 3|4] FILE...";
    QStringList text_keys;
    for (const auto& info : TAG_INFO())
        if (case_tool_offers(info.name))
            text_keys << info.key;
    ToolArgs args;
    if (!parse_tool_args(arguments, {}, {"--encoding"}, text_keys, usage, &args))
        return 1;
    QString forced;
    if (args.values.contains("--encoding")) {
        forced = canonical_encoding_name(args.values.value("--encoding"));
        if (forced.isEmpty()) {
            cli_err("--encoding takes one of " + legacy_encoding_names().join(", "));
            cli_err(usage);
            return 1;
        }
    }
    if (args.tags.isEmpty())
        args.tags = text_keys;

    int status = 0;
    const std::vector<std::unique_ptr<AudioFile>> files = open_files(args.files, &status);
    const QStringList& keys = args.tags;
    const EncodingChanges found = collect_encoding_changes(
        int(files.size()), keys.size(),
        [&](int file, int tag) { return files[size_t(file)]->get_tag(keys[tag]); },
        [&](int file) {
            const AudioFile& f = *files[size_t(file)];
            return album_key(QFileInfo(f.filepath).absolutePath(), f.get_tag("album"));
        },
        forced);

    std::vector<TagValueChange> plan_input;
    plan_input.reserve(found.changes.size());
    for (const TextChange& c : found.changes)
        plan_input.push_back({files[size_t(c.file)].get(), keys[c.tag], c.after});
    QSet<const AudioFile*> written;
    if (!args.dry_run) {
        ApplyOptions options;
        options.id3v2_version = args.id3v2_version;
        options.reload_after_save = false;
        const ApplyResult result = apply_plan(group_by_file(plan_input), options);
        for (const QString& error : result.errors)
            cli_err(error);
        if (!result.ok())
            status = 1;
        for (const AudioFile* file : result.done)
            written.insert(file);
    }
    // Only the values that reached the disk are reported, as the other text tools do.
    for (const TextChange& c : found.changes) {
        const AudioFile* file = files[size_t(c.file)].get();
        if (!args.dry_run && !written.contains(file))
            continue;
        cli_out(JsonLine()
                    .str("path", file->filepath)
                    .str("filename", file->filename)
                    .str("tag", keys[c.tag])
                    .str("before", c.before)
                    .str("after", c.after)
                    .str("encoding", found.encodings[c.file])
                    .text());
    }
    return status;
}
