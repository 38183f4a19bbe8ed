#include "cli.h"
#include "cli_name_options.h"
#include "json_line.h"

#include "edit/apply_loop.h"
#include "model/diagnostics.h"
#include "tools/filename_pattern.h"

int cli_fromname(const QStringList& args) {
    NameVerbOptions options;
    if (!parse_name_options(args, TakesPattern | TakesVersion, &options))
        return 1;
    const FilenamePattern pattern = compile_filename_pattern(options.pattern.trimmed());
    if (!pattern.usable()) {
        cli_err("the pattern has no placeholder to take a value from");
        return 1;
    }
    set_diagnostic_stream(stderr);
    std::vector<std::unique_ptr<AudioFile>> files;
    if (!open_files(options.files, &files))
        return 1;

    std::vector<FileChange> plan;
    for (size_t i = 0; i < files.size(); ++i) {
        AudioFile& file = *files[i];
        std::optional<ValueMap> values =
            pattern_match(name_without_extension(file.filename), pattern);
        JsonLine line;
        line.str("path", options.files[int(i)]).str("filename", file.filename);
        bool valid = false;
        if (values) {
            apply_number_treatment(*values, options.zero_pad);
            JsonLine map;
            for (const auto& [name, value] : *values)
                map.str(name, value);
            line.raw("values", map.text());
            valid = has_value(*values);
        } else {
            line.null("values");
        }
        cli_out(line.boolean("valid", valid).text());
        if (valid) {
            FileChange change;
            change.file = &file;
            for (const auto& [name, value] : *values)
                change.tags.emplace_back(placeholder_tag_key(name), value);
            plan.push_back(std::move(change));
        }
    }
    if (options.dry_run)
        return 0;
    ApplyOptions apply;
    apply.jobs = cli_jobs();
    apply.id3v2_version = options.id3v2_version;
    apply.reload_after_save = false;
    const ApplyResult result = apply_plan(plan, apply);
    for (const QString& error : result.errors)
        cli_err(error);
    return result.ok() ? 0 : 1;
}
