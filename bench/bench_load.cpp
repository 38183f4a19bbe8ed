// "load": the model's load of every file, on every core as the window and the command line do
// it, against a plain single-threaded TagLib read of the same files.

#include "baselines.h"
#include "bench.h"

#include "model/audio_file.h"
#include "model/parallel_loader.h"
#include "text/tag_vocabulary.h"

#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// On a shared machine one pass of either is at the mercy of whatever else runs; the best of
// a few alternating passes compares the two under the same conditions.
constexpr int PASSES = 3;

int run_load(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench load DIR\n");
        return 2;
    }
    const QStringList files = bench::audio_files_below(args.first());
    bench::plain_taglib_read(files); // warms the page cache for both timed runs
    const QStringList keys = file_tag_keys();
    double baseline = 0;
    double seconds = 0;
    double bytes_per_file = 0;
    size_t loaded = 0;
    size_t failed = 0;
    for (int pass = 0; pass < PASSES; ++pass) {
        const double base = bench::plain_taglib_read(files);
        baseline = pass == 0 ? base : std::min(baseline, base);

        const long rss_before = bench::resident_bytes();
        std::vector<std::shared_ptr<AudioFile>> held;
        held.reserve(size_t(files.size()));
        size_t sink = 0;
        failed = 0;
        const qint64 start = bench::now_ns();
        // As the window takes them: every file in order on this thread, its ten tags read
        // for the row. (The file information of the editor panel is not part of loading.)
        ParallelLoader::run(files, ParallelLoader::Options(), [&](int, LoadResult& r) {
            if (!r.file) {
                ++failed;
                return;
            }
            for (const QString& key : keys)
                sink += size_t(r.file->get_tag(key).size());
            held.push_back(std::move(r.file));
        });
        const double took = bench::seconds_since(start);
        seconds = pass == 0 ? took : std::min(seconds, took);
        loaded = held.size();
        if (pass == 0 && !held.empty()) // the first pass starts from nothing held
            bytes_per_file = double(bench::resident_bytes() - rss_before) / double(held.size());
        std::fprintf(stderr, "model load checksum %zu, %zu failed\n", sink, failed);
    }
    bench::print_bench(QJsonObject{
        {"scenario", "load"},
        {"files", int(loaded)},
        {"passes", PASSES},
        {"seconds", seconds},
        {"baseline_seconds", baseline},
        {"ratio", baseline > 0 ? seconds / baseline : 0.0},
        {"bytes_per_file", bytes_per_file},
    });
    return failed ? 1 : 0;
}

const bench::Register registered("load", "DIR", run_load);

} // namespace
