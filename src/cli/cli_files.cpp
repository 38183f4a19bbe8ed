/*
 * The shared machinery of the verbs that work on many files: opening them, writing a plan or
 * rehearsing it, and running a text tool from start to finish. Failures are named on standard
 * error and gathered into a status that only goes from 0 to 1, so one bad file does not stop the
 * others. run_text_tool ties the parts together: open, find the changes, write, then print one
 * line per change.
 */
#include "cli_files.h"

#include "cli.h"

#include "edit/tool_plans.h"
#include "model/audio_file_formats.h"
#include "model/diagnostics.h"
#include "model/local_names.h"

#include <QSet>

// The pointers are borrowed: they hold only while this object lives, so callers keep it in a
// variable for the whole verb.
std::vector<AudioFile*> OpenedFiles::raw() const {
    std::vector<AudioFile*> out;
    out.reserve(files.size());
    for (const auto& f : files)
        out.push_back(f.get());
    return out;
}

OpenedFiles open_files(const QStringList& paths) {
    set_diagnostic_stream(stderr);
    OpenedFiles opened;
    opened.files.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        try {
            opened.files.push_back(std::make_unique<AudioFile>(path));
        } catch (const std::exception& e) {
            cli_err(QStringLiteral("%1: %2").arg(shown_path(path), failure_text(e)));
            // A failed path leaves no gap. If the second of three paths fails, the third file sits
            // at index 1, so indexes count opened files and not arguments.
            opened.all_opened = false;
        }
    }
    return opened;
}

namespace {

// What a real run would meet before it writes: a file it cannot write. A dry run reports it
// as the run would, so both end with the same status.
ApplyResult check_writable(const std::vector<FileChange>& plan) {
    ApplyResult result;
    result.planned = int(plan.size());
    for (const FileChange& change : plan) {
        const QString problem = file_access_problem(change.file->filepath, true);
        if (problem.isEmpty()) {
            result.done.push_back(change.file);
        } else {
            result.failed.push_back(change.file);
            result.errors << QStringLiteral("%1: %2").arg(change.file->filename, problem);
        }
        // Both outcomes count as touched, so this list has one entry per planned change.
        result.touched.push_back(change.file);
    }
    return result;
}

} // namespace

ApplyResult cli_apply(const std::vector<FileChange>& plan, const VerbArgs& args,
                      bool reload_after_save, int* status) {
    // The rehearsal returns the same kind of result as a real run, with "done" meaning the file
    // could be written.
    if (args.dry_run()) {
        const ApplyResult result = check_writable(plan);
        for (const QString& error : result.errors)
            cli_err(error);
        if (!result.ok())
            *status = 1;
        return result;
    }
    ApplyOptions options;
    options.jobs = cli_jobs();
    options.id3v2_version = args.id3v2_version;
    options.reload_after_save = reload_after_save;
    const ApplyResult result = apply_plan(plan, options);
    for (const QString& error : result.errors)
        cli_err(error);
    if (!result.ok())
        *status = 1;
    return result;
}

int run_text_tool(
    const VerbArgs& args,
    const std::function<std::vector<TextChange>(const std::vector<AudioFile*>&)>& find_changes,
    const std::function<void(const TextChange&, JsonLine&)>& extra) {
    const OpenedFiles opened = open_files(args.operands);
    int status = opened.all_opened ? 0 : 1;
    const std::vector<AudioFile*> files = opened.raw();
    const QStringList& keys = args.tags;
    // Must run before the write below, since the callbacks read the current tag values from the
    // files.
    const std::vector<TextChange> changes = find_changes(files);

    std::vector<TagValueChange> plan_input;
    plan_input.reserve(changes.size());
    // Each change carries numbers, not names: c.file indexes the opened files and c.tag the keys.
    // Skipped changes stay out of the plan but are still printed further down.
    for (const TextChange& c : changes)
        if (c.skipped.isEmpty())
            plan_input.push_back({files[size_t(c.file)], keys[c.tag], c.after});
    QSet<const AudioFile*> written;
    const ApplyResult result = cli_apply(group_by_file(plan_input), args, false, &status);
    // The lines are printed from the changes rather than from this result, which keeps them in the
    // order the tool found them; the set only answers whether a file was written.
    for (const AudioFile* file : result.done)
        written.insert(file);
    for (const TextChange& c : changes) {
        const AudioFile* file = files[size_t(c.file)];
        // A skipped value is named in every run: no run writes it.
        if (c.skipped.isEmpty() && !args.dry_run() && !written.contains(file))
            continue;
        JsonLine line;
        line.str("path", file->filepath)
            .str("filename", file->filename)
            .str("tag", keys[c.tag])
            .str("before", c.before);
        if (c.skipped.isEmpty())
            line.str("after", c.after);
        else
            line.str("skipped", c.skipped);
        if (extra)
            extra(c, line);
        cli_out(line.text());
    }
    return status;
}

// Wraps the transform in a callback that reads each value of each file, then hands over to the
// general form above.
int run_text_tool(const VerbArgs& args, const std::function<QString(const QString&)>& transform) {
    const QStringList& keys = args.tags;
    return run_text_tool(args, [&](const std::vector<AudioFile*>& files) {
        return collect_text_changes(
            int(files.size()), keys.size(),
            [&](int file, int tag) { return files[size_t(file)]->get_tag(keys[tag]); }, transform);
    });
}
