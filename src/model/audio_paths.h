#pragma once

#include <QString>
#include <QStringList>

// Which paths the program offers to open, and how folders are searched for them.

// True when the lower-cased name (of a refused path: as shown) ends with .wav, .flac, .m4a or .mp3.
bool has_audio_extension(const QString& path);

// Every audio file in `folder` and below, as FolderWalk (model/folder_walk.h) finds them.
QStringList audio_files_in_folder(const QString& folder, bool sort_names = true);

// The command line: existing audio files as given, existing folders searched, the rest ignored.
// Arguments may be refused paths; they are looked up by their bytes and passed on as they are.
QStringList audio_files_from_arguments(const QStringList& arguments);
