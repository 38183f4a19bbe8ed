#include "model/save_check.h"

#include "model/audio_file.h"
#include "model/flac_chain.h"
#include "model/save_stream.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

void check_new_content_opens(SaveStream& stream, AudioFormat format) {
    using namespace TagLib;
    bool opens = false;
    switch (format) {
    case AudioFormat::Mp3: {
        MPEG::File f(&stream, ID3v2::FrameFactory::instance(), true, AudioProperties::Fast);
        opens = f.isValid() && f.audioProperties() && f.audioProperties()->sampleRate() > 0;
        break;
    }
    case AudioFormat::Flac: {
        FLAC::File f(&stream, ID3v2::FrameFactory::instance(), true, AudioProperties::Fast);
        // TagLib also opens a chain whose lengths no longer add up, which other programs
        // reject: a block written with its length cut short, say.
        opens = f.isValid() && walk_flac_chain(stream).problem.isEmpty();
        break;
    }
    case AudioFormat::M4a: {
        MP4::File f(&stream, true, AudioProperties::Fast);
        opens = f.isValid();
        break;
    }
    case AudioFormat::Wav: {
        RIFF::WAV::File f(&stream, true, AudioProperties::Fast);
        opens = f.isValid();
        break;
    }
    }
    if (!opens)
        throw AudioFileError(QStringLiteral("the file is damaged: saved, it would no longer "
                                            "open; it is left as it was"));
}

CommitResult commit_checked(SaveStream& stream, AudioFormat format) {
    check_new_content_opens(stream, format);
    return commit_save(stream);
}
