#pragma once

#include "cli_options.h"
#include "json_line.h"

#include "edit/apply_loop.h"
#include "model/audio_file.h"
#include "tools/text_changes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The files a verb works on, opened in the order given, and the apply loop as every verb
// runs it.

// The one rule of every verb that takes many files: a file that cannot be opened is named on
// standard error with the reason and the others are opened all the same; `all_opened` says
// whether any was not. A verb whose files' places give their values (numbering, the CSV row
// numbers) writes nothing when one is missing, as every later file would get another's value.
struct OpenedFiles {
    std::vector<std::unique_ptr<AudioFile>> files;
    bool all_opened = true;
    std::vector<AudioFile*> raw() const;
};
OpenedFiles open_files(const QStringList& paths);

// Writes the plan on --jobs threads with the verb's --id3v2 version, names each failure on
// standard error, and sets `*status` to 1 when any file failed. With --dry-run nothing is
// written; a file the run could not write is named and fails all the same, so a dry run ends
// with the status of the real one.
ApplyResult cli_apply(const std::vector<FileChange>& plan, const VerbArgs& args,
                      bool reload_after_save, int* status);

// Runs a text tool (find and replace, case conversion, encoding repair): one JSON line per
// changed value of the given tags, files in the order given; without --dry-run the values are
// written, and only the lines of files that were written are printed. A value the tool skips
// (TextChange::skipped) is never written; its line carries "skipped" with the reason in place
// of "after", in every run. `changes` gives the
// changes of the opened files for the tag keys in `args.tags`; `extra` may add fields to a
// value's line. Returns the exit status.
int run_text_tool(
    const VerbArgs& args,
    const std::function<std::vector<TextChange>(const std::vector<AudioFile*>&)>& changes,
    const std::function<void(const TextChange&, JsonLine&)>& extra = {});

// The same for a transform of each value.
int run_text_tool(const VerbArgs& args, const std::function<QString(const QString&)>& transform);
