#pragma once

#include "model/audio_file.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The options the batch-tool verbs share (--id3v2, --dry-run, --tags) and their own ones,
// given in any order before the files; "--" ends the options.
struct ToolArgs {
    int id3v2_version = 3;
    bool dry_run = false;
    QStringList tags;              // file tag keys in TAG_INFO order; empty: not given
    QMap<QString, QString> values; // the verb's own options that take a value
    QSet<QString> flags;           // the verb's own switches that were given
    QStringList files;
};

// Parses `args` against the verb's own switches and valued options. On a bad argument writes
// the reason and the usage line to standard error and returns false. `allowed_tags` are the
// keys --tags may name.
bool parse_tool_args(const QStringList& args, const QSet<QString>& flags,
                     const QSet<QString>& valued, const QStringList& allowed_tags,
                     const QString& usage, ToolArgs* out);

// Opens each file in the order given; a file that cannot be opened is reported on standard
// error and left out (`*status` becomes 1).
std::vector<std::unique_ptr<AudioFile>> open_files(const QStringList& paths, int* status);

// Runs a text tool (find and replace, case conversion): one JSON line per changed value of
// the given tags, files in the order given; without --dry-run the values are written, and
// only the lines of files that were written are printed. Returns the exit status.
int run_text_tool(const ToolArgs& args, const std::function<QString(const QString&)>& transform);
