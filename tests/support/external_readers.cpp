/*
 * Starts other programs on an audio file and hands back what they say about it. Each public
 * function goes through run, which waits for the program and returns its exit code with its
 * output. For mutagen, a short Python script is passed on the command line with the path as its
 * argument; the two readers print one JSON object, and the writer prints "saved" as its last step.
 */
#include "external_readers.h"

#include <QJsonDocument>
#include <QProcess>

namespace external {
namespace {

// Blocks for up to 10 seconds for the start and 120 for the end. A crash gives -1, as a failed
// start does, but with the program's own output.
Result run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(10000)) {
        r.output = program + ": could not be started";
        return r;
    }
    p.waitForFinished(120000);
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// Prints one JSON object; text values are written as JSON strings, so NUL and U+FEFF survive.
const char* const MUTAGEN_SCRIPT = R"PY(
import json, sys
import mutagen
out = {"tags": {}, "pictures": 0}
try:
    f = mutagen.File(sys.argv[1])
    if f is None:
        raise Exception("not recognised")
    if hasattr(f, "pictures"):
        out["pictures"] = len(f.pictures)
    tags = f.tags or {}
    for key in tags.keys():
        v = tags[key]
        if hasattr(v, "text"):
            vals = [str(x) for x in v.text]
        elif key.startswith("APIC") or key == "covr":
            out["pictures"] += len(v) if isinstance(v, list) else 1
            continue
        elif isinstance(v, list):
            vals = [x if isinstance(x, str) else str(x) for x in v]
        else:
            vals = [str(v)]
        out["tags"][key] = vals
except Exception as e:
    out["error"] = str(e)
print(json.dumps(out))
)PY";

// Texts of frames with the same ID join one list, and a frame without text leaves an empty list
// under its ID. Tags that aren't ID3 print {}.
const char* const MUTAGEN_RAW_ID3_SCRIPT = R"PY(
import json, sys
import mutagen, mutagen.id3
out = {}
f = mutagen.File(sys.argv[1])
raw = mutagen.id3.ID3()
if f is not None and isinstance(f.tags, mutagen.id3.ID3):
    raw = f.tags
    # Read again untranslated: the frames as the file stores them.
    raw = mutagen.id3.ID3(sys.argv[1], translate=False) if sys.argv[1].lower().endswith(".mp3") else raw
for frame in raw.values():
    out.setdefault(frame.FrameID, []).extend(str(t) for t in getattr(frame, "text", []))
print(json.dumps(out))
)PY";

// Old frames of the key are deleted first, so the new one replaces them all. ID3v2.3 has no UTF-8,
// hence encoding 1 (UTF-16) there and 3 (UTF-8) for 2.4. For trkn, "3/10" becomes (3, 10).
const char* const MUTAGEN_WRITE_SCRIPT = R"PY(
import sys
import mutagen, mutagen.id3, mutagen.mp4
path, key, values = sys.argv[1], sys.argv[2], sys.argv[3:]
f = mutagen.File(path)
if f.tags is None:
    f.add_tags()
if isinstance(f.tags, mutagen.id3.ID3):
    version = f.tags.version[1] if f.tags.version[1] in (3, 4) else 4
    f.tags.delall(key)
    f.tags.add(getattr(mutagen.id3, key)(encoding=1 if version == 3 else 3, text=values))
    if version == 3:
        f.tags.update_to_v23()
    f.save(v2_version=version)
elif isinstance(f.tags, mutagen.mp4.MP4Tags):
    if key in ("trkn", "disk"):
        f.tags[key] = [tuple(int(x) for x in v.split("/")) for v in values]
    else:
        f.tags[key] = values
    f.save()
else:
    f.tags[key] = values
    f.save()
print("saved")
)PY";

} // namespace

QJsonObject mutagen_raw_id3(const QString& path) {
    Result r = run("/usr/bin/python3", {"-c", MUTAGEN_RAW_ID3_SCRIPT, path});
    const QJsonDocument doc = QJsonDocument::fromJson(r.output.toUtf8());
    if (r.exit_code != 0 || !doc.isObject())
        return QJsonObject{{"error", "mutagen failed: " + r.output}};
    return doc.object();
}

bool mutagen_write(const QString& path, const QString& key, const QStringList& values) {
    const Result r =
        run("/usr/bin/python3", QStringList{"-c", MUTAGEN_WRITE_SCRIPT, path, key} + values);
    if (r.exit_code != 0 || !r.output.contains("saved"))
        qWarning("mutagen could not write %s: %s", qPrintable(path), qPrintable(r.output));
    return r.exit_code == 0 && r.output.contains("saved");
}

// flac is looked up on PATH, unlike Python; with -s it prints errors but no progress.
Result flac_test(const QString& path) {
    return run("flac", {"-t", "-s", path});
}

Result metaflac_list(const QString& path) {
    return run("metaflac", {"--list", path});
}

// Two kinds of failure share the "error" key: one caught by the script comes beside "tags" and
// "pictures", one of the process comes alone.
QJsonObject mutagen_read(const QString& path) {
    Result r = run("/usr/bin/python3", {"-c", MUTAGEN_SCRIPT, path});
    const QJsonDocument doc = QJsonDocument::fromJson(r.output.toUtf8());
    if (r.exit_code != 0 || !doc.isObject())
        return QJsonObject{{"error", "mutagen failed: " + r.output}};
    return doc.object();
}

} // namespace external
