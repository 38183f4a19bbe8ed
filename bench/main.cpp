#include "bench.h"

#include "model/commit_group.h"
#include "model/memory_reuse.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <unistd.h>

namespace bench {

namespace {
struct Entry {
    QString usage;
    Scenario run;
};
std::map<QString, Entry>& registry() {
    static std::map<QString, Entry> r;
    return r;
}
} // namespace

Register::Register(const QString& name, const QString& usage, Scenario run) {
    registry()[name] = Entry{usage, std::move(run)};
}

void print_bench(const QJsonObject& fields) {
    std::printf("BENCH %s\n", QJsonDocument(fields).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QStringList audio_files_below(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString lower = p.toLower();
        if (lower.endsWith(".mp3") || lower.endsWith(".wav") || lower.endsWith(".flac") ||
            lower.endsWith(".m4a"))
            out << p;
    }
    out.sort();
    return out;
}

QStringList audio_files_of_dir_argument(const QStringList& args, const char* scenario,
                                        const char* usage) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench %s %s\n", scenario, usage);
        return {};
    }
    const QStringList files = audio_files_below(args.first());
    if (files.isEmpty())
        std::fprintf(stderr, "no audio files below %s\n", qPrintable(args.first()));
    return files;
}

long resident_bytes() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 now_ns() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed();
}

void settle_disk() {
    ::sync();
}

double seconds_since(qint64 start_ns) {
    return (now_ns() - start_ns) / 1e9;
}

} // namespace bench

int main(int argc, char** argv) {
    // The same memory policy as the programs, so their saves are timed as they run.
    keep_freed_memory_for_reuse();
    // A GUI application so that scenarios which build widgets can run (offscreen).
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto& reg = bench::registry();
    if (args.isEmpty() || !reg.count(args.first())) {
        QTextStream err(stderr);
        err << "usage: corvanel-bench SCENARIO ARGS...\n";
        for (const auto& [name, entry] : reg)
            err << "  " << name << " " << entry.usage << "\n";
        return 2;
    }
    const QString name = args.takeFirst();
    // How in-place writes reach the disk, to compare: "single" syncs every file on its own,
    // "each" syncs a group's files one by one, "fs" (the default) with one syncfs per step.
    const QByteArray commit = qgetenv("CORVANEL_BENCH_COMMIT");
    if (commit == "single")
        CommitGroup::set_grouping(false);
    else if (commit == "each")
        CommitGroup::set_sync(GroupSync::EachFile);
    return reg[name].run(args);
}
