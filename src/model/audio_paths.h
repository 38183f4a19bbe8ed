#pragma once

#include <QString>
#include <QStringList>

// Which paths the program offers to open, and how folders are searched for them.

// True when the lower-cased name (of a refused path: as shown) ends with .wav, .flac, .m4a or .mp3.
bool has_audio_extension(const QString& path);

// Every audio file in `folder` and below, each folder before its subfolders. Symbolic links to
// folders are not followed (a link cycle would never end) and unreadable folders are passed
// over. With `sort_names` the names within one folder are taken in code-point order,
// otherwise in the order the file system lists them. Paths are the folder joined with names;
// a file whose name, or a folder on the way, is not valid UTF-8 is given as a refused path
// (model/local_names.h), so whoever opens it reports it instead of reaching a lookalike.
QStringList audio_files_in_folder(const QString& folder, bool sort_names = true);

// The command line: existing audio files as given, existing folders searched, the rest ignored.
// Arguments may be refused paths; they are looked up by their bytes and passed on as they are.
QStringList audio_files_from_arguments(const QStringList& arguments);
