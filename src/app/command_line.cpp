#include "command_line.h"

#include "ui/about.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, "");
    const QCommandLineOption version({"v", "version"}, "");
    parser.addOption(help);
    parser.addOption(version);

    CommandLine command;
    if (!parser.parse(arguments)) {
        command.action = CommandLine::Action::Error;
        // Qt may list several problems on several lines; the report stays one line.
        command.error = QStringLiteral("corvanel: %1 See corvanel --help.")
                            .arg(parser.errorText().simplified());
        return command;
    }
    if (parser.isSet(help))
        command.action = CommandLine::Action::Help;
    else if (parser.isSet(version))
        command.action = CommandLine::Action::Version;
    command.paths = parser.positionalArguments();
    return command;
}

QString command_line_help() {
    return QStringLiteral(
        "Usage: corvanel [options] [file or folder...]\n"
        "Edit the tags of MP3, WAV, FLAC and M4A files.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Print this help and exit.\n"
        "  -v, --version  Print the version and exit.\n"
        "\n"
        "Arguments:\n"
        "  file or folder  Audio files to open in the window; folders are searched\n"
        "                  with their subfolders. Put -- before names that start with\n"
        "                  a dash. Qt's own options, such as -style NAME, are accepted.\n");
}

QString command_line_version() {
    return QStringLiteral("corvanel " CORVANEL_VERSION "\n") + library_versions() + '\n';
}

int answer_command_line(const CommandLine& command) {
    switch (command.action) {
    case CommandLine::Action::Help:
        print(stdout, command_line_help());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, command_line_version());
        return 0;
    case CommandLine::Action::Error:
        print(stderr, command.error + '\n');
        return 1;
    case CommandLine::Action::Open:
        break;
    }
    return 0;
}

std::optional<int> answer_before_application(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = parse_command_line(arguments);
    if (command.action == CommandLine::Action::Help ||
        command.action == CommandLine::Action::Version)
        return answer_command_line(command);
    return std::nullopt;
}
