#include "cli.h"
#include "cli_name_options.h"
#include "json_line.h"

#include "edit/apply_loop.h"
#include "model/diagnostics.h"
#include "tools/numbering.h"

int cli_number(const QStringList& args) {
    NameVerbOptions options;
    if (!parse_name_options(args, TakesVersion | TakesCounting, &options))
        return 1;
    set_diagnostic_stream(stderr);
    std::vector<std::unique_ptr<AudioFile>> files;
    if (!open_files(options.files, &files))
        return 1;

    QStringList extensions;
    for (const auto& file : files)
        extensions << file->extension;
    const QStringList numbers =
        numbering_texts(extensions, {options.start, options.step, options.zero_pad});
    std::vector<FileChange> plan;
    for (size_t i = 0; i < files.size(); ++i) {
        AudioFile& file = *files[i];
        cli_out(JsonLine()
                    .str("path", options.files[int(i)])
                    .str("filename", file.filename)
                    .str("current", file.get_tag("tracknumber"))
                    .str("new", numbers[int(i)])
                    .text());
        FileChange change;
        change.file = &file;
        change.tags.emplace_back("tracknumber", numbers[int(i)]);
        plan.push_back(std::move(change));
    }
    if (options.dry_run)
        return 0;
    ApplyOptions apply;
    apply.jobs = cli_jobs();
    apply.id3v2_version = options.id3v2_version;
    const ApplyResult result = apply_plan(plan, apply);
    for (const QString& error : result.errors)
        cli_err(error);
    return result.ok() ? 0 : 1;
}
