/*
 * Runs short Python scripts in a child interpreter to write and inspect ID3 text frames with
 * mutagen. Frame bytes travel on the command line as hex, and answers come back as the exit status
 * or as one JSON object on standard output. Both public functions start their script through the
 * same helper, which reports failure by a flag and a warning.
 */
#include "legacy_text_frames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace legacy_frames {
namespace {

const char* const WRITE_SCRIPT = R"PY(
import sys
from mutagen import id3
path = sys.argv[1]
try:
    tag = id3.ID3(path)
except id3.ID3NoHeaderError:
    tag = id3.ID3()
for arg in sys.argv[2:]:
    fid, hexbytes = arg.split("=", 1)
    text = bytes.fromhex(hexbytes).decode("latin-1")
    if fid == "COMM":
        tag.delall("COMM")
        tag.add(id3.COMM(encoding=0, lang="eng", desc="", text=[text]))
    else:
        tag.setall(fid, [getattr(id3, fid)(encoding=0, text=[text])])
tag.save(path, v2_version=3, v1=0)
)PY";

const char* const ENCODINGS_SCRIPT = R"PY(
import json, sys
from mutagen import id3
tag = id3.ID3(sys.argv[1])
out = {"version": tag.version[1]}
for frame in tag.values():
    if hasattr(frame, "encoding") and hasattr(frame, "text"):
        out[frame.FrameID] = int(frame.encoding)
print(json.dumps(out))
)PY";

QByteArray run(const QStringList& args, bool* ok) {
    QProcess p;
    p.start("/usr/bin/python3", args);
    *ok = p.waitForStarted(10000) && p.waitForFinished(60000) &&
          p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning("mutagen: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

} // namespace

bool write_latin1(const QString& path, const QMap<QString, QByteArray>& frames) {
    QStringList args{"-c", WRITE_SCRIPT, path};
    // Hex carries any byte through the argument list unchanged: the byte E9 for TIT2 travels as
    // "TIT2=e9", and the script decodes it as Latin-1, so encoding 0 stores E9 again.
    for (auto it = frames.begin(); it != frames.end(); ++it)
        args << it.key() + "=" + QString::fromLatin1(it.value().toHex());
    bool ok = false;
    run(args, &ok);
    return ok;
}

QMap<QString, int> frame_encodings(const QString& path) {
    bool ok = false;
    // A script that fails before it prints leaves no JSON, so the map comes back empty.
    const QByteArray out = run({"-c", ENCODINGS_SCRIPT, path}, &ok);
    QMap<QString, int> result;
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        result.insert(it.key(), it.value().toInt());
    return result;
}

} // namespace legacy_frames
