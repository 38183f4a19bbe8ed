// "save_songs": change one tag in every song-length file and save, through the model and
// through a plain TagLib loop, each on its own copy of DIR, in the same run. Two rounds: the
// first edit of the files as the encoder left them, then the next edit of the same files.
// The model's files are loaded before the timed part, as the window has them loaded when the
// user saves; the TagLib loop opens and parses each file in its timed part, as the model's
// save does too. Each side is timed until its writes are on disk (a sync closes the timed part,
// since a save that leaves megabytes dirty has not finished its work), and reports what it wrote.
//
// Bytes written come from /proc/self/io. `write_bytes` is what the process caused to be
// sent to storage (pages it dirtied, including copies made inside the kernel); `wchar` is
// what passed through write calls, whatever reached the disk. The first is the cost the
// disk sees, so it gives bytes_written_per_file; the second is reported beside it.

#include "baselines.h"
#include "bench.h"

#include "model/audio_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Io {
    qint64 write_bytes = 0;
    qint64 cancelled_write_bytes = 0;
    qint64 wchar = 0;
};

Io read_io() {
    Io io;
    QFile f("/proc/self/io");
    if (!f.open(QIODevice::ReadOnly))
        return io;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> kv = line.split(':');
        if (kv.size() != 2)
            continue;
        const qint64 v = kv[1].trimmed().toLongLong();
        if (kv[0] == "write_bytes")
            io.write_bytes = v;
        else if (kv[0] == "cancelled_write_bytes")
            io.cancelled_write_bytes = v;
        else if (kv[0] == "wchar")
            io.wchar = v;
    }
    return io;
}

bool copy_tree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + "/" + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

struct Side {
    double seconds = 0;      // the loop and the sync after it
    double loop_seconds = 0; // the loop alone
    qint64 write_bytes = 0;
    qint64 wchar = 0;
};

template <typename Loop> Side measure(Loop loop) {
    bench::settle_disk();
    const Io before = read_io();
    const qint64 start = bench::now_ns();
    loop();
    Side s;
    s.loop_seconds = bench::seconds_since(start);
    bench::settle_disk();
    s.seconds = bench::seconds_since(start);
    const Io after = read_io();
    s.write_bytes = (after.write_bytes - after.cancelled_write_bytes) -
                    (before.write_bytes - before.cancelled_write_bytes);
    s.wchar = after.wchar - before.wchar;
    return s;
}

QString kind_of(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (name.contains("alac"))
        return "alac";
    return QFileInfo(path).suffix().toLower();
}

void report(const char* round, const QString& kind, int files, const Side& model,
            const Side& plain) {
    const double n = files > 0 ? files : 1;
    bench::print_bench(QJsonObject{
        {"scenario", "save_songs"},
        {"round", round},
        {"files", kind},
        {"count", files},
        {"seconds", model.seconds},
        {"baseline_seconds", plain.seconds},
        {"ratio", plain.seconds > 0 ? model.seconds / plain.seconds : 0.0},
        {"loop_seconds", model.loop_seconds},
        {"baseline_loop_seconds", plain.loop_seconds},
        {"loop_ratio", plain.loop_seconds > 0 ? model.loop_seconds / plain.loop_seconds : 0.0},
        {"bytes_written_per_file", double(model.write_bytes) / n},
        {"baseline_bytes_written_per_file", double(plain.write_bytes) / n},
        {"wchar_per_file", double(model.wchar) / n},
        {"baseline_wchar_per_file", double(plain.wchar) / n}});
}

int run_save_songs(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench save_songs DIR  (works on two copies)\n");
        return 2;
    }
    const QString dir = QDir(args.first()).absolutePath();
    const QString model_dir = dir + ".model-copy";
    const QString plain_dir = dir + ".plain-copy";
    if (!copy_tree(dir, model_dir) || !copy_tree(dir, plain_dir)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(dir));
        return 1;
    }
    // Grouped by kind, so each format's figures stand on their own as well.
    std::map<QString, std::pair<QStringList, QStringList>> groups; // kind -> (model, plain)
    for (const QString& path : bench::audio_files_below(model_dir)) {
        const QString rel = QDir(model_dir).relativeFilePath(path);
        groups[kind_of(path)].first << path;
        groups[kind_of(path)].second << plain_dir + "/" + rel;
    }
    int failures = 0;
    const char* rounds[] = {"first_edit", "next_edit"};
    for (int r = 0; r < 2; ++r) {
        // Titles of different lengths, so the frames behind the title move inside the tag.
        const QString title = r == 0 ? QString("Edited Song Title")
                                     : QString("Another title, longer, for the next edit");
        Side model_total, plain_total;
        int count_total = 0;
        for (const auto& [kind, files] : groups) {
            const Side plain = measure(
                [&] { bench::plain_taglib_save(files.second, title.toUtf8().constData()); });
            // As in the window: the files are loaded already, saving is what is timed.
            std::vector<std::unique_ptr<AudioFile>> loaded;
            for (const QString& path : files.first) {
                try {
                    loaded.push_back(std::make_unique<AudioFile>(path));
                } catch (const std::exception& e) {
                    ++failures;
                    std::fprintf(stderr, "%s: %s\n", qPrintable(path), e.what());
                }
            }
            const Side model = measure([&] {
                for (auto& f : loaded) {
                    try {
                        f->set_tag("title", title);
                        f->save(3);
                    } catch (const std::exception& e) {
                        ++failures;
                        std::fprintf(stderr, "%s: %s\n", qPrintable(f->filepath), e.what());
                    }
                }
            });
            report(rounds[r], kind, files.first.size(), model, plain);
            model_total.seconds += model.seconds;
            model_total.loop_seconds += model.loop_seconds;
            plain_total.loop_seconds += plain.loop_seconds;
            model_total.write_bytes += model.write_bytes;
            model_total.wchar += model.wchar;
            plain_total.seconds += plain.seconds;
            plain_total.write_bytes += plain.write_bytes;
            plain_total.wchar += plain.wchar;
            count_total += files.first.size();
        }
        report(rounds[r], "all", count_total, model_total, plain_total);
    }
    QDir(model_dir).removeRecursively();
    QDir(plain_dir).removeRecursively();
    return failures ? 1 : 0;
}

const bench::Register registered("save_songs", "DIR  (song-length corpus: make_corpus.sh --songs)",
                                 run_save_songs);

} // namespace
