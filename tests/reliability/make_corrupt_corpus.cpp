// corvanel-corrupt-corpus OUT_DIR [--seed N] [--cuts N] [--flips N] [--data DIR]
//
// Writes damaged copies of every audio fixture (see corrupt_corpus.h) into OUT_DIR, for
// loading a folder of broken files in the window or the command line. The same seed gives
// the same files.

#include "corrupt_corpus.h"
#include "fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// Returns 2 for bad arguments or an output folder that can't be made, 1 at the first copy that
// can't be written, and 0 otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString out_dir;
    QString data_dir = fixtures::data_dir();
    quint32 seed = 13;
    int cuts = 60;
    int flips = 120;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option given last has no value, so it matches none of the option branches; as it
        // starts with two dashes it isn't taken for the folder either, and ends in the usage
        // message, as does a second plain argument.
        const bool has_value = i + 1 < args.size();
        if (a == "--seed" && has_value)
            seed = args[++i].toUInt();
        else if (a == "--cuts" && has_value)
            cuts = args[++i].toInt();
        else if (a == "--flips" && has_value)
            flips = args[++i].toInt();
        else if (a == "--data" && has_value)
            data_dir = args[++i];
        else if (out_dir.isEmpty() && !a.startsWith("--"))
            out_dir = a;
        else {
            std::fprintf(stderr, "usage: corvanel-corrupt-corpus OUT_DIR [--seed N] [--cuts N] "
                                 "[--flips N] [--data DIR]\n");
            return 2;
        }
    }
    // mkpath also succeeds for a folder that exists, so a rerun writes into it: copies of the same
    // name are replaced, other files there stay.
    if (out_dir.isEmpty() || !QDir().mkpath(out_dir)) {
        std::fprintf(stderr, "corvanel-corrupt-corpus: give a folder that can be made\n");
        return 2;
    }
    const QStringList sources =
        QDir(data_dir).entryList({"*.mp3", "*.wav", "*.flac", "*.m4a"}, QDir::Files, QDir::Name);
    int written = 0;
    int used = 0;
    for (const QString& name : sources) {
        if (name.startsWith("not_audio"))
            continue;
        ++used;
        QFile in(QDir(data_dir).filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        // Splits at the last dot and keeps the dot with the extension, as layout_of compares it:
        // "a.b.mp3" gives "a.b" and ".mp3".
        const int dot = name.lastIndexOf('.');
        const auto copies =
            corrupt::damaged_copies(name.left(dot), name.mid(dot), in.readAll(), seed, cuts, flips);
        for (const corrupt::Sample& s : copies) {
            QFile out(QDir(out_dir).filePath(s.name));
            // A short write counts as a failure too; the copies already written stay.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                out.write(s.bytes) != s.bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d damaged files from %d fixtures in %s\n", written, used, qPrintable(out_dir));
    return 0;
}
