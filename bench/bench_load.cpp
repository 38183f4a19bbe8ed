// "load": the model's load of every file against a plain TagLib read of the same files.

#include "baselines.h"
#include "bench.h"

#include "model/audio_file.h"
#include "model/tag_vocabulary.h"

#include <QFile>
#include <QJsonObject>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// What a minimal reader does: open, read the common tag fields and the stream length, close.
double plain_taglib_read(const QStringList& files) {
    const qint64 start = bench::now_ns();
    size_t sink = 0;
    for (const QString& path : files) {
        TagLib::FileRef ref(QFile::encodeName(path).constData(), true,
                            TagLib::AudioProperties::Average);
        if (ref.isNull())
            continue;
        const TagLib::Tag* tag = ref.tag();
        sink += tag->title().size() + tag->artist().size() + tag->album().size() +
                tag->genre().size() + tag->comment().size() + tag->year() + tag->track();
        if (ref.audioProperties())
            sink += ref.audioProperties()->lengthInMilliseconds();
    }
    std::fprintf(stderr, "baseline checksum %zu\n", sink);
    return bench::seconds_since(start);
}

int run_load(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench load DIR\n");
        return 2;
    }
    const QStringList files = bench::audio_files_below(args.first());
    plain_taglib_read(files); // warms the page cache for both timed runs
    const double baseline = plain_taglib_read(files);

    const long rss_before = bench::resident_bytes();
    const bench::ModelLoad loaded = bench::model_load(files, true);
    const long grown = bench::resident_bytes() - rss_before;
    const double seconds = loaded.seconds;
    const auto& held = loaded.held;
    const size_t failed = loaded.failed;
    bench::print_bench(QJsonObject{
        {"scenario", "load"},
        {"files", int(held.size())},
        {"seconds", seconds},
        {"baseline_seconds", baseline},
        {"ratio", baseline > 0 ? seconds / baseline : 0.0},
        {"bytes_per_file", held.empty() ? 0.0 : double(grown) / double(held.size())},
    });
    return failed ? 1 : 0;
}

const bench::Register registered("load", "DIR", run_load);

} // namespace
