#pragma once

#include "tools/text_changes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The changes the text-encoding repair makes, shared by the window's tool and corvanel-cli.
struct EncodingChanges {
    std::vector<TextChange> changes; // files in list order, tags in their order
    QStringList encodings;           // per file: what its changed values were read in, or ""
};

// `value_of(file, tag)` answers a value as it stands in memory, `album_key_of(file)` the key
// from album_key() (the file's folder and album tag). `forced` is "" to detect an encoding per
// album, or one of legacy_encoding_names().
EncodingChanges collect_encoding_changes(int file_count, int tag_count,
                                         const std::function<QString(int file, int tag)>& value_of,
                                         const std::function<QString(int file)>& album_key_of,
                                         const QString& forced = QString());
