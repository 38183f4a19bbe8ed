#include "external_readers.h"

#include <QJsonDocument>
#include <QProcess>

namespace external {
namespace {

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

} // namespace

Result flac_test(const QString& path) {
    return run("flac", {"-t", "-s", path});
}

Result metaflac_list(const QString& path) {
    return run("metaflac", {"--list", path});
}

QJsonObject mutagen_read(const QString& path) {
    Result r = run("/usr/bin/python3", {"-c", MUTAGEN_SCRIPT, path});
    const QJsonDocument doc = QJsonDocument::fromJson(r.output.toUtf8());
    if (r.exit_code != 0 || !doc.isObject())
        return QJsonObject{{"error", "mutagen failed: " + r.output}};
    return doc.object();
}

} // namespace external
