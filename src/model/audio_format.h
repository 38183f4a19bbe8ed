#pragma once

// The four kinds of file the model reads and writes. Apart from AudioFile so that the checks
// around a save can name a kind without depending on the class that calls them.
enum class AudioFormat { Mp3, Wav, Flac, M4a };
