/*
 * Supplies the timed loops that scenarios compare the program with, each walking the whole list on
 * the calling thread and returning elapsed seconds. The two plain loops open and close one file
 * per turn, while the model loop hands its open objects to the caller. The read loops add up the
 * sizes of what they fetched and print the sum, so the compiler cannot drop the reads as unused.
 */
#include "baselines.h"
#include "bench.h"

#include "text/tag_vocabulary.h"

#include <QFile>

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <cstdio>

namespace bench {

double plain_taglib_read(const QStringList& files) {
    const qint64 start = now_ns();
    size_t sink = 0;
    for (const QString& path : files) {
        TagLib::FileRef ref(QFile::encodeName(path).constData(), true,
                            TagLib::AudioProperties::Average);
        // A file TagLib cannot open is skipped without a count, yet the attempt stays in the
        // measured time.
        if (ref.isNull())
            continue;
        const TagLib::Tag* tag = ref.tag();
        sink += tag->title().size() + tag->artist().size() + tag->album().size() +
                tag->genre().size() + tag->comment().size() + tag->year() + tag->track();
        if (ref.audioProperties())
            sink += ref.audioProperties()->lengthInMilliseconds();
    }
    std::fprintf(stderr, "baseline checksum %zu\n", sink);
    return seconds_since(start);
}

double plain_taglib_save(const QStringList& files, const char* title) {
    const qint64 start = now_ns();
    for (const QString& path : files) {
        TagLib::FileRef ref(QFile::encodeName(path).constData());
        if (ref.isNull())
            continue;
        ref.tag()->setTitle(TagLib::String(title, TagLib::String::UTF8));
        save_as_the_program_writes(*ref.file());
    }
    return seconds_since(start);
}

bool save_as_the_program_writes(TagLib::File& file) {
    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(&file))
        return mp3->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    // StripNone leaves a tag kind not named here as it is on disk, so an existing INFO list
    // survives this save.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(&file))
        return wav->save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone,
                         TagLib::ID3v2::v3);
    return file.save();
}

ModelLoad model_load(const QStringList& files, bool with_file_info) {
    ModelLoad out;
    // Reserved before the clock starts, so growing the vector is not timed.
    out.held.reserve(size_t(files.size()));
    const QStringList keys = file_tag_keys();
    size_t sink = 0;
    const qint64 start = now_ns();
    for (const QString& path : files) {
        try {
            auto file = std::make_unique<AudioFile>(path);
            for (const QString& key : keys)
                sink += size_t(file->get_tag(key).size());
            if (with_file_info)
                sink += size_t(file->get_file_info().size());
            // Reached only when every read succeeded; an AudioFileError before this frees the
            // object and counts the file as failed.
            out.held.push_back(std::move(file));
        } catch (const AudioFileError&) {
            ++out.failed;
        }
    }
    out.seconds = seconds_since(start);
    std::fprintf(stderr, "model load checksum %zu, %zu failed\n", sink, out.failed);
    return out;
}

} // namespace bench
