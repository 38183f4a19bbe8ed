#pragma once

#include <QString>
#include <QStringList>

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
