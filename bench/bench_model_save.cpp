// "model_save": set one tag, save and re-read every file through the model, against a plain
// TagLib loop that sets the same tag and saves the same files. Works on copies in DIR.

#include "baselines.h"
#include "bench.h"

#include "model/audio_file.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

int run_model_save(const QStringList& args) {
    const bool reload = !args.contains("--no-load");
    const QStringList dirs = QStringList(args).filter(QRegularExpression("^[^-]"));
    if (dirs.size() != 1) {
        std::fprintf(stderr,
                     "usage: corvanel-bench model_save [--no-load] DIR  (files are changed)\n");
        return 2;
    }
    const QStringList files = bench::audio_files_below(dirs.first());
    std::vector<std::unique_ptr<AudioFile>> held;
    for (const QString& path : files)
        held.push_back(std::make_unique<AudioFile>(path));
    // One round each first, so both timed rounds start from files in their settled form.
    bench::plain_taglib_save(files, "Warm");
    for (auto& f : held) {
        f->set_tag("title", "Warm");
        f->save(3);
        if (reload)
            f->load();
    }
    bench::settle_disk();
    const double baseline = bench::plain_taglib_save(files, "Plain Title");
    bench::settle_disk();
    const qint64 start = bench::now_ns();
    for (auto& f : held) {
        f->set_tag("title", "Model Title");
        f->save(3);
        if (reload)
            f->load();
    }
    const double seconds = bench::seconds_since(start);
    bench::print_bench(QJsonObject{{"scenario", reload ? "model_save" : "model_save_no_load"},
                                   {"files", int(held.size())},
                                   {"seconds", seconds},
                                   {"baseline_seconds", baseline},
                                   {"ratio", baseline > 0 ? seconds / baseline : 0.0}});
    return 0;
}

const bench::Register registered("model_save", "[--no-load] DIR", run_model_save);

} // namespace
