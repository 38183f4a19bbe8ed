#pragma once

#include <QByteArray>
#include <QString>

// One input run through a part of the program the way a user's file, page or text reaches it.
// Each check answers what made no sense in the result ("" when nothing did); crashes, hangs,
// leaks and undefined behaviour are for the runner to catch. The fuzz targets in this folder
// and the regression tests of each layer share these checks, so a saved crash input is
// replayed through exactly the code that found it.
namespace fuzz_checks {

// Model: a WAV file's chunk walk, INFO strip and ID3 chunk write; the settings file; an audio
// file loaded, tagged, saved and loaded again. `extension` (".mp3", ".wav", ".flac", ".m4a")
// picks the format. Files go to a scratch folder of the process.
QString riff(const QByteArray& input);
QString settings_json(const QByteArray& input);
QString audio_file(const QByteArray& input, const QString& extension);

// Tools: the CSV reader; the file-name pattern matcher, pattern and name separated by the
// first line feed of the input.
QString csv(const QByteArray& input);
QString filename_pattern(const QByteArray& input);

// Web: the text helpers (a first byte with bit 0 set makes the rest UTF-16, so that unpaired
// surrogates reach them too); the shop-page and Wikipedia parsers; the search answer reader,
// fed the input as every answer.
QString html_text(const QByteArray& input);
QString page_parser(const QByteArray& input);
QString wikipedia_parser(const QByteArray& input);
QString wikipedia_search(const QByteArray& input);

// A folder for the checks' files, made once per process and removed at exit.
QString scratch_path(const QString& name);

} // namespace fuzz_checks
