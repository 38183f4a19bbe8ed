#include "model/save_check.h"

#include "model/audio_file.h"
#include "model/audio_file_formats.h"
#include "model/flac_chain.h"
#include "model/save_stream.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace {

// Fills `written` from the reading just made, when asked and the content opens; content that
// load would refuse leaves it empty.
template <typename Read>
void take_state(bool opens, std::optional<LoadedState>* written, Read read) {
    if (!written || !opens)
        return;
    try {
        *written = read();
    } catch (const std::exception&) {
        written->reset();
    }
}

} // namespace

void check_new_content_opens(SaveStream& stream, AudioFormat format,
                             std::optional<LoadedState>* written) {
    using namespace TagLib;
    // The stream properties are read as load reads them, so that the state taken here equals
    // a load of the file once the content is written.
    bool opens = false;
    switch (format) {
    case AudioFormat::Mp3: {
        MPEG::File f(&stream, ID3v2::FrameFactory::instance(), true, AudioProperties::Average);
        opens = f.isValid() && f.audioProperties() && f.audioProperties()->sampleRate() > 0;
        take_state(opens, written, [&] { return mp3_state(f); });
        break;
    }
    case AudioFormat::Flac: {
        FLAC::File f(&stream, ID3v2::FrameFactory::instance(), true, AudioProperties::Average);
        // TagLib also opens a chain whose lengths no longer add up, which other programs
        // reject: a block written with its length cut short, say.
        opens = f.isValid() && walk_flac_chain(stream).problem.isEmpty();
        take_state(opens, written, [&] { return flac_state(f, stream); });
        break;
    }
    case AudioFormat::M4a: {
        MP4::File f(&stream, true, AudioProperties::Average);
        opens = f.isValid();
        take_state(opens, written, [&] { return m4a_state(f); });
        break;
    }
    case AudioFormat::Wav: {
        RIFF::WAV::File f(&stream, true, AudioProperties::Average);
        opens = f.isValid();
        take_state(opens, written, [&] {
            check_riff_wave(f);
            return wav_state(f);
        });
        break;
    }
    }
    if (!opens)
        throw AudioFileError(QStringLiteral("the file is damaged: saved, it would no longer "
                                            "open; it is left as it was"));
}

CommitResult commit_checked(SaveStream& stream, AudioFormat format,
                            std::optional<LoadedState>* written) {
    std::optional<LoadedState> state;
    check_new_content_opens(stream, format, written ? &state : nullptr);
    const CommitResult result = commit_save(stream);
    if (written)
        *written = std::move(state);
    return result;
}
