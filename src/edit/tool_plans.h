#pragma once

#include "edit/apply_loop.h"

#include <QString>

#include <vector>

// Plans of the batch tools for the apply loop, shared by the window and corvanel-cli.

// One tag value that a tool changes: the result lists of find and replace and of the case
// conversion are made of these.
struct TagValueChange {
    AudioFile* audio_file = nullptr;
    QString file_tag;
    QString new_value; // "" removes the tag
};

// One file change per file, the files in the order of their first change; within a file the
// values keep their order.
std::vector<FileChange> group_by_file(const std::vector<TagValueChange>& changes);

// The files of a plan in plan order, each once.
std::vector<AudioFile*> plan_files(const std::vector<FileChange>& plan);

// How many tag values reached the disk: the values of every file that was written.
int values_written(const std::vector<FileChange>& plan, const ApplyResult& result);

// Empties the ten tags and removes every picture. Everything else the file holds (other ID3v2
// frames, Vorbis fields and MP4 items, the audio) stays; a WAV file also loses its INFO lists,
// as every save of one does.
FileChange strip_tags_change(AudioFile* file);

// Removes the RIFF INFO lists of a WAV file, byte by byte, and nothing else; a file without
// them is left as it is.
FileChange strip_riff_change(AudioFile* file);
