#pragma once

class SaveStream;

// A fragmented MP4 file (as made for streaming) keeps its samples in fragments after the
// index: each "moof" says where its data lies, in offsets from the file's start or from the
// fragment, and the "mfra" index at the end gives each fragment's place. TagLib moves only
// some of them when a tag grows, so the audio of the other fragments would be read from the
// wrong bytes. Such a file is written only where nothing after the tags moves.

// True when the file as it is on disk (not the new content) holds movie fragments.
bool is_fragmented_mp4(SaveStream& stream);

// The refusal when a save would move them.
constexpr const char* FRAGMENTED_MP4_CANNOT_GROW = "fragmented MP4: the tag cannot grow here";
