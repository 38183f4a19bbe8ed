#include "ui/corvanel.h"

#include "model/audio_paths.h"
#include "model/folder_walk.h"
#include "model/local_names.h"
#include "model/natural_sort.h"
#include "model/parallel_loader.h"
#include "ui/dialogs/tool_report.h"
#include "ui/prompts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QStatusBar>
#include <QTableWidget>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// "{file name}: {reason}", the reason without the "Failed to load {file name}: " it came with.
QString load_failure_line(const QString& path, const QString& error) {
    const QString name = QFileInfo(shown_path(path)).fileName();
    const QString prefix = QString("Failed to load %1: ").arg(name);
    return name + ": " + (error.startsWith(prefix) ? error.mid(prefix.size()) : error);
}
} // namespace

void Corvanel::load_files(const QStringList& given) {
    QStringList paths = given;
    natural_sort(paths);

    QSet<QString> present;
    present.reserve(int(audio_files.size() + paths.size()));
    for (const auto& f : audio_files)
        present.insert(f->filepath);
    ParallelLoader::Options options;
    options.screen = true;
    options.held = present;
    options.held.detach(); // the workers read it while `present` grows below

    int loaded = 0;
    int skipped = 0;
    QStringList failures; // audio files that would not open, with the reason
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Progress> progress;
    qint64 last_advance = -1;
    // Runs between files and while the workers read, so the dialog paints and Cancel works.
    const auto tick = [&](int i) {
        // Thousands of files or a slow disk: show how far it got and let the user stop.
        if (!progress && timer.elapsed() >= load_progress_delay_ms)
            progress = prompts().progress(this, "Loading Files", paths.size());
        if (progress &&
            (last_advance < 0 || timer.elapsed() - last_advance >= load_progress_interval_ms)) {
            progress->advance(i, QString("Loading file %1 of %2...").arg(i + 1).arg(paths.size()));
            last_advance = timer.elapsed();
            if (progress->was_canceled())
                return false;
        }
        return true;
    };
    const auto take = [&](int, LoadResult& result) {
        using Outcome = LoadResult::Outcome;
        if (result.outcome == Outcome::Empty)
            return;
        if (result.outcome == Outcome::Missing) {
            ++skipped;
            return;
        }
        // Also a path given twice in this call, once its first copy is in the list.
        if (present.contains(result.path))
            return;
        if (result.outcome != Outcome::Opened) {
            ++skipped;
            if (result.outcome == Outcome::Failed)
                failures << load_failure_line(result.path, result.error);
            return;
        }
        audio_files.push_back(std::move(result.file));
        present.insert(result.path);
        ++loaded;
    };
    ParallelLoader::run(paths, options, take, tick, std::max(10, load_progress_interval_ms));
    progress.reset();

    update_file_table();
    QString message = QString("Loaded %1 files (Total: %2)").arg(loaded).arg(audio_files.size());
    if (skipped > 0)
        message += QString(" / Skipped %1 unsupported files").arg(skipped);
    statusBar()->showMessage(message);
    file_table->setFocus();
    // A file that looks like audio but will not open is worth a word: it may be damaged.
    if (!failures.isEmpty())
        report_tool_result(this, "Files Not Loaded",
                           QString("%1 audio files could not be opened.").arg(failures.size()),
                           failures, message, true);

    if (_pending_web_data && loaded > 0) {
        const QString text = QString("Web-scraped tag data is available (%1 tracks).\n"
                                     "Apply to the %2 loaded files?")
                                 .arg(_pending_web_data->tracks.size())
                                 .arg(audio_files.size());
        if (ask_yes(this, "Pending Web Tags", text, QMessageBox::Yes)) {
            const WebApplyData data = *_pending_web_data;
            _apply_web_data(data);
        }
    }
}

void Corvanel::add_files() {
    QStringList files =
        prompts().open_file_names(this, "Select Audio Files", QString(),
                                  "Audio Files (*.wav *.flac *.m4a *.mp3);;All Files (*.*)");
    // The dialog hands over decoded names; one that may stand for a name that is not valid
    // UTF-8 is refused when loading rather than opened as its lookalike.
    for (QString& file : files)
        file = path_from_decoded_text(file);
    if (!files.isEmpty())
        load_files(files);
}

void Corvanel::add_folder() {
    const QString folder =
        path_from_decoded_text(prompts().existing_directory(this, "Select Folder", QString()));
    if (folder.isEmpty())
        return;
    QStringList files;
    if (!_collect_folder(folder, files)) {
        load_files({}); // as a load stopped before its first file
        return;
    }
    if (files.isEmpty()) {
        statusBar()->showMessage("No audio files found in the selected folder");
        return;
    }
    load_files(files);
}

void Corvanel::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Corvanel::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Read from the URL's bytes: a name that is not valid UTF-8 is kept apart from the
        // file its decoded text would name.
        QString path = path_from_file_url(url);
        if (path_kind(path) == PathKind::Missing) {
            // Some sources send drive paths that toLocalFile does not take apart.
            const QString text = url.toString(QUrl::FullyEncoded);
            if (text.startsWith("file:///")) {
                const QString decoded =
                    path_from_local_bytes(QByteArray::fromPercentEncoding(text.mid(8).toUtf8()));
                if (path_kind(decoded) != PathKind::Missing)
                    path = decoded;
            }
        }
        if (path_kind(path) == PathKind::Missing)
            continue;
        path = _resolve_long_path(path);
        if (path_kind(path) == PathKind::Folder) {
            if (!_collect_folder(path, paths)) {
                paths.clear(); // as a load stopped before its first file
                break;
            }
        } else
            paths << path;
    }
    load_files(paths);
}

bool Corvanel::_collect_folder(const QString& folder, QStringList& out) {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Progress> progress;
    FolderWalk walk;
    walk.tick_ms = std::max(10, load_progress_interval_ms);
    // A big tree on a share takes a while to list: show the count so far and let the user stop.
    walk.tick = [&](int found) {
        if (!progress && timer.elapsed() >= load_progress_delay_ms)
            progress = prompts().progress(this, "Loading Files", 0);
        if (!progress)
            return true;
        progress->advance(found, QString("Scanning... %1 audio files found").arg(found));
        return !progress->was_canceled();
    };
    out << walk.run(folder);
    return !walk.stopped;
}

QString Corvanel::_resolve_long_path(const QString& path) {
#ifdef Q_OS_WIN
    wchar_t buffer[512];
    const std::wstring wide = path.toStdWString();
    const DWORD n = GetLongPathNameW(wide.c_str(), buffer, 512);
    if (n > 0 && n < 512) {
        const QString result = QString::fromWCharArray(buffer, int(n));
        if (!result.isEmpty())
            return result;
    }
    return path;
#else
    return path;
#endif
}
