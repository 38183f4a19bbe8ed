#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the window program's command line asks for.
struct CommandLine {
    enum class Action { Open, Help, Version, Error };
    Action action = Action::Open;
    QStringList paths; // files and folders to open, in order
    QString error;     // one line, for Action::Error
};

// `arguments` starts with the program name, as QCoreApplication::arguments() does. Every
// argument that is not an option names a file or folder; "--" ends the options, for names
// that start with a dash.
CommandLine parse_command_line(const QStringList& arguments);

QString command_line_help();
// "corvanel VERSION", then the libraries it runs on (library_versions) on a second line.
QString command_line_version();

// Prints the help or the version on standard output, or the error on standard error, and
// gives the exit status.
int answer_command_line(const CommandLine& command);

// Help, version and options the program does not know need no display, so they are answered
// from argv before the application object connects to one; Qt's own options (-style NAME,
// -platform NAME, ...) are set aside for that, as Qt will take them out. Gives the exit status
// when it answered.
std::optional<int> answer_before_application(int argc, char** argv);
