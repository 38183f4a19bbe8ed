// "share": the folder walk, the window's load, Add Folder as a whole and `show` on a folder
// mounted through the slow-share simulator, each from a cold cache, with the requests the
// simulator counted, against a plain single-threaded TagLib read of the same files.

#include "baselines.h"
#include "bench.h"
#include "bench_prompts.h"

#include "model/folder_walk.h"
#include "model/natural_sort.h"
#include "model/parallel_loader.h"
#include "ui/corvanel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One command to the simulator's control socket, its JSON answer back.
QJsonObject ask_share(const QByteArray& socket_path, const QByteArray& command) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The zeroed address and the size less one keep a terminating zero after the path.
    std::strncpy(addr.sun_path, socket_path.constData(), sizeof(addr.sun_path) - 1);
    QByteArray answer;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::write(fd, command.constData(), size_t(command.size())) == command.size()) {
        char buffer[4096];
        ssize_t got;
        // The answer may arrive in pieces, so reading goes on until a newline, the end of the
        // stream or an error.
        while (!answer.contains('\n') && (got = ::read(fd, buffer, sizeof(buffer))) > 0)
            answer.append(buffer, int(got));
    }
    if (fd >= 0)
        ::close(fd);
    // When the socket cannot be reached or sends no valid JSON, this is an empty object, and the
    // figures later read from it come out as 0.
    return QJsonDocument::fromJson(answer).object();
}

// Every phase starts cold: nothing of the share in the page cache, the counters at zero.
bool drop_caches() {
    ::sync();
    // The sync comes first because the kernel drops only clean pages. Opening this file for
    // writing takes root rights.
    FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("3\n", f) >= 0;
    // The text is buffered, so a refused write may show only when the stream is closed; hence both
    // results count.
    return std::fclose(f) == 0 && ok;
}

struct Phase {
    QString name;
    double seconds = 0;
    QJsonObject share; // the simulator's counters after the phase
};

// Answers the folder question with the mount, so that add_folder() runs its whole course
// unattended.
class DirectoryPrompts : public YesPrompts {
public:
    explicit DirectoryPrompts(const QString& dir) : dir(dir) {}
    QString existing_directory(QWidget*, const QString&, const QString&) override { return dir; }

private:
    QString dir;
};

// Runs the batches one after another, each process start included: 9000 files make runs of 4000,
// 4000 and 1000. An empty list starts no process.
double run_cli_show(const QStringList& files) {
    const qint64 start = bench::now_ns();
    for (int from = 0; from < files.size(); from += 4000) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(CORVANEL_CLI_PATH), QStringList{"show"} << files.mid(from, 4000));
        // -1 waits without a limit; the default of 30 seconds could end the wait in the middle of
        // a slow run.
        p.waitForFinished(-1);
    }
    return bench::seconds_since(start);
}

int run_share(const QStringList& args) {
    if (args.size() != 1 && args.size() != 2) {
        std::fprintf(stderr, "usage: corvanel-bench share MOUNT [SOCKET]\n");
        return 2;
    }
    const QString mount = args.at(0);
    const QByteArray socket_path =
        args.size() > 1 ? args.at(1).toLocal8Bit() : (mount + ".sock").toLocal8Bit();
    bool cold = true;
    std::vector<Phase> phases;
    const auto measure = [&](const QString& name, const std::function<void()>& step) {
        // The call stands left of && so that the caches are dropped for each phase even after an
        // earlier failure. One failure marks every row as not cold.
        cold = drop_caches() && cold;
        ask_share(socket_path, "reset\n");
        const qint64 start = bench::now_ns();
        step();
        Phase p;
        // Taken before the counters are fetched, so the socket's round trip stays out of the time.
        p.seconds = bench::seconds_since(start);
        p.name = name;
        p.share = ask_share(socket_path, "get\n");
        phases.push_back(p);
    };

    QStringList files;
    // Has to run first: the later phases and the per-file figures use the list it fills.
    measure("walk", [&] { files = FolderWalk().run(mount); });
    double plain = 0;
    // The loop's own returned time becomes the baseline of every ratio, so this phase's ratio need
    // not be exactly 1.
    measure("plain_taglib", [&] { plain = bench::plain_taglib_read(files); });
    measure("load", [&] {
        QStringList paths = files;
        natural_sort(paths);
        ParallelLoader::Options options;
        options.screen = true; // as the window asks
        size_t opened = 0;
        ParallelLoader::run(paths, options, [&](int, LoadResult& r) { opened += bool(r.file); });
        std::fprintf(stderr, "load: %zu opened\n", opened);
    });
    {
        // Declared before the window, so the settings folder and the prompts outlive it.
        QTemporaryDir settings;
        DirectoryPrompts prompts(mount);
        set_prompts(&prompts);
        Corvanel window(nullptr, settings.filePath("corvanel_settings.json"));
        window.show();
        QApplication::processEvents();
        measure("add_folder", [&] {
            window.add_folder();
            // Inside the timed step, so the events that adding the folder leaves queued count too.
            QApplication::processEvents();
        });
        std::fprintf(stderr, "add_folder: %zu in the window\n", window.audio_files.size());
        set_prompts(nullptr);
    }
    measure("show", [&] { run_cli_show(files); });

    // At least 1, so an empty folder does not divide by zero; 2 seconds over 500 files give 4 ms
    // per file.
    const double count = std::max<double>(1, files.size());
    for (const Phase& p : phases) {
        const double requests = p.share.value("total").toDouble();
        bench::print_bench(QJsonObject{
            {"scenario", "share_" + p.name},
            {"files", int(files.size())},
            {"latency_ms", p.share.value("latency").toDouble() * 1000},
            {"seconds", p.seconds},
            {"ms_per_file", p.seconds * 1000 / count},
            {"requests_per_file", requests / count},
            {"max_in_flight", p.share.value("max_inflight").toInt()},
            {"ratio", plain > 0 ? p.seconds / plain : 0.0},
            {"requests", p.share.value("counts").toObject()},
            {"cold_cache", cold},
        });
    }
    return files.isEmpty() ? 1 : 0;
}

const bench::Register registered("share", "MOUNT [SOCKET]", run_share);

} // namespace
