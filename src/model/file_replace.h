#pragma once

// Writing a small whole file (a tag backup, an image beside it, the settings) over an older
// one. The new content goes into a new file beside the old one; every write, the sync and
// the close are checked, since a full disk or a network share may report its refusal at any
// of them, and only a file that took all of it is renamed over the old one. On any failure
// the new file goes and the old one stays whole.

#include <QByteArray>
#include <QString>

// "" when the file holds `bytes` now; otherwise the cause, in the system's words ("No space
// left on device"). An existing file keeps its permissions; a link is written where it points.
QString replace_file_contents(const QString& path, const QByteArray& bytes);

// For tests: the next replacements fail at `step` with the system error `error`, until the
// step is set back to None.
enum class ReplaceStep { None, Write, Sync, Close };
void fail_file_replacement_for_tests(ReplaceStep step, int error);
