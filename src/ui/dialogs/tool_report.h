#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>

class QMainWindow;
class QWidget;

// The first step of every batch tool: with no files loaded, says so and tells the caller to
// stop.
bool tool_has_files(QWidget* parent, bool has_files);

// The last step: with failures, a warning titled `error_title` holding `summary`, an empty
// line, "Errors:" and the first failure lines (with a count of the rest when
// `count_the_rest`); without, `success` in the status bar until the next message.
void report_tool_result(QMainWindow* window, const QString& error_title, const QString& summary,
                        const QStringList& errors, const QString& success, bool count_the_rest);

// Every batch tool between those steps: with files loaded, makes a `Dialog` of `args` and
// `parent`, runs it and, when it is accepted with work to do, hands what `get` returns to
// `apply`.
template <class Dialog, class Get, class Apply, class... Args>
void run_tool_dialog(QWidget* parent, bool has_files, Get get, Apply apply, Args&&... args) {
    if (!tool_has_files(parent, has_files))
        return;
    Dialog dialog(std::forward<Args>(args)..., parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto data = (dialog.*get)();
    if (!data.empty())
        apply(data);
}
