/*
 * Frames a batch tool's run: a box turns it away while no files are loaded, and its outcome goes
 * to either a warning or the status bar, never both.
 */
#include "ui/dialogs/tool_report.h"

#include "tools/error_report.h"
#include "ui/prompts.h"

#include <QMainWindow>
#include <QStatusBar>

bool tool_has_files(QWidget* parent, bool has_files) {
    if (!has_files)
        prompts().information(parent, "No Files", "Please add audio files first.");
    return has_files;
}

void report_tool_result(QMainWindow* window, const QString& error_title, const QString& summary,
                        const QStringList& errors, const QString& success, bool count_the_rest) {
    if (!errors.isEmpty()) {
        prompts().warning(window, error_title,
                          error_report(summary + "\n\nErrors:\n", errors, count_the_rest));
        return;
    }
    // QMainWindow makes its status bar on the first call, so this pointer is not null.
    window->statusBar()->showMessage(success);
}
