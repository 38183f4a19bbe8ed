/*
 * Sorts the command line's paths into files to load, names not found and names skipped, then loads
 * the first group and reports the other two in the status bar. open_start_files drives this:
 * start_files classifies, the window loads, and start_files_note words what is left.
 */
#include "start_files.h"

#include "model/audio_paths.h"
#include "model/local_names.h"
#include "ui/corvanel.h"

#include <QStatusBar>

namespace {

// At most this many names each; a long list says how many more there are.
constexpr int NAMES_SHOWN = 5;

// Seven paths give five names followed by " and 2 more"; five or fewer are all named.
QString names(const QStringList& paths) {
    QStringList shown;
    for (int i = 0; i < paths.size() && i < NAMES_SHOWN; ++i)
        shown << shown_path(paths[i]);
    QString text = shown.join(QStringLiteral(", "));
    if (paths.size() > NAMES_SHOWN)
        text += QStringLiteral(" and %1 more").arg(paths.size() - NAMES_SHOWN);
    return text;
}

} // namespace

StartFiles start_files(const QStringList& arguments) {
    StartFiles start;
    for (const QString& arg : arguments) {
        switch (path_kind(arg)) {
        case PathKind::Missing:
            start.not_found << arg;
            break;
        case PathKind::Folder:
            // A folder's files go in at the folder's own place, so the load order follows the
            // command line.
            start.files << audio_files_in_folder(arg, false);
            break;
        case PathKind::File:
            if (has_audio_extension(arg))
                start.files << arg;
            else
                start.skipped << arg;
            break;
        case PathKind::Other:
            start.skipped << arg;
            break;
        }
    }
    return start;
}

QString start_files_note(const StartFiles& start) {
    QStringList parts;
    if (!start.not_found.isEmpty())
        parts << QStringLiteral("Not found: ") + names(start.not_found);
    if (!start.skipped.isEmpty())
        parts << QStringLiteral("Skipped: ") + names(start.skipped);
    return parts.join(QStringLiteral("; "));
}

void open_start_files(Corvanel& window, const QStringList& arguments) {
    const StartFiles start = start_files(arguments);
    if (!start.files.isEmpty())
        window.load_files(start.files);
    const QString note = start_files_note(start);
    if (note.isEmpty())
        return;
    // Read after load_files, so that a message the load left in the status bar is kept in front of
    // the note.
    const QString said = window.statusBar()->currentMessage();
    window.statusBar()->showMessage(said.isEmpty() ? note : said + QStringLiteral(" | ") + note);
}
