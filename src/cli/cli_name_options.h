#pragma once

#include "model/audio_file.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The options the name verbs share, taken from the front of their arguments.
struct NameVerbOptions {
    QString pattern;
    bool has_pattern = false;
    bool zero_pad = true;
    bool dry_run = false;
    int id3v2_version = 3;
    int start = 1;
    int step = 1;
    QStringList files;
};

// Which options a verb takes besides --no-zero-pad and --dry-run.
enum NameVerbOption { TakesPattern = 1, TakesVersion = 2, TakesCounting = 4 };

// False, with a message on standard error, on an unknown option or a bad value.
bool parse_name_options(const QStringList& args, int accepted, NameVerbOptions* out);

// Opens every file before any is changed; false (with a message) when one cannot be read.
bool open_files(const QStringList& paths, std::vector<std::unique_ptr<AudioFile>>* files);
