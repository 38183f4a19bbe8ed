// "load": the model's load of every file, on every core as the window and the command line do
// it, against a plain single-threaded TagLib read of the same files.

#include "baselines.h"
#include "bench.h"

#include "model/audio_file.h"
#include "model/parallel_loader.h"
#include "model/tag_vocabulary.h"

#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

int run_load(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench load DIR\n");
        return 2;
    }
    const QStringList files = bench::audio_files_below(args.first());
    bench::plain_taglib_read(files); // warms the page cache for both timed runs
    const double baseline = bench::plain_taglib_read(files);

    const long rss_before = bench::resident_bytes();
    const QStringList keys = file_tag_keys();
    std::vector<std::shared_ptr<AudioFile>> held;
    held.reserve(size_t(files.size()));
    size_t sink = 0;
    size_t failed = 0;
    ParallelLoader::Options options;
    const qint64 start = bench::now_ns();
    // As the window takes them: every file in order on this thread, its ten tags read for
    // the row. (The file information of the editor panel is not part of loading.)
    ParallelLoader::run(files, options, [&](int, LoadResult& r) {
        if (!r.file) {
            ++failed;
            return;
        }
        for (const QString& key : keys)
            sink += size_t(r.file->get_tag(key).size());
        held.push_back(std::move(r.file));
    });
    const double seconds = bench::seconds_since(start);

    const long grown = bench::resident_bytes() - rss_before;
    std::fprintf(stderr, "model load checksum %zu, %zu failed\n", sink, failed);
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
