// "show": corvanel-cli show over every audio file below DIR, the way a script runs it (the
// process, its start included), against a plain single-threaded TagLib read of the same files.

#include "baselines.h"
#include "bench.h"

#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

// Long lists go to several runs, as xargs would split them, to stay within the argument limit.
constexpr int FILES_PER_RUN = 4000;

double run_cli_show(const QStringList& files, bool thumbnails, bool* ok) {
    const qint64 start = bench::now_ns();
    for (int from = 0; from < files.size(); from += FILES_PER_RUN) {
        QStringList args{"show"};
        if (thumbnails)
            args << "--thumbnails";
        args << files.mid(from, FILES_PER_RUN);
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(CORVANEL_CLI_PATH), args);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            *ok = false;
    }
    return bench::seconds_since(start);
}

int run_show(const QStringList& given) {
    QStringList args = given;
    const bool thumbnails = args.removeAll("--thumbnails") > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench show DIR [--thumbnails]\n");
        return 2;
    }
    const QStringList files = bench::audio_files_below(args.first());
    bench::plain_taglib_read(files); // warms the page cache for both timed runs
    // The best of a few alternating passes, as in "load": the machine may be shared.
    constexpr int passes = 3;
    double baseline = 0;
    double seconds = 0;
    bool ok = true;
    for (int pass = 0; pass < passes; ++pass) {
        const double base = bench::plain_taglib_read(files);
        const double took = run_cli_show(files, thumbnails, &ok);
        baseline = pass == 0 ? base : std::min(baseline, base);
        seconds = pass == 0 ? took : std::min(seconds, took);
    }
    bench::print_bench(QJsonObject{
        {"scenario", thumbnails ? "show_thumbnails" : "show"},
        {"files", int(files.size())},
        {"passes", passes},
        {"seconds", seconds},
        {"baseline_seconds", baseline},
        {"ratio", baseline > 0 ? seconds / baseline : 0.0},
    });
    return ok ? 0 : 1;
}

const bench::Register registered("show", "DIR [--thumbnails]", run_show);

} // namespace
