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

// The options the application object takes out of the arguments for Qt itself (its platform,
// style, X11 and debugging options). Qt accepts them with one dash or two, and the ones with
// a value also as -name=value.
const char* const QT_OPTIONS_WITH_VALUE[] = {"platform",        "platformpluginpath",
                                             "platformtheme",   "plugin",
                                             "qwindowgeometry", "qwindowtitle",
                                             "qwindowicon",     "geometry",
                                             "title",           "icon",
                                             "display",         "name",
                                             "visual",          "session",
                                             "style",           "stylesheet",
                                             "qmljsdebugger"};
const char* const QT_SWITCHES[] = {"reverse", "testability", "widgetcount", "qdevel",
                                   "qdebug",  "nograb",      "dograb",      "sync"};

// The arguments as they will be once Qt has taken its own options out.
QStringList without_qt_options(const QStringList& arguments) {
    QStringList out;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (i == 0 || arg == "--" || !arg.startsWith('-')) {
            out << arg;
            if (arg == "--")
                return out + arguments.mid(i + 1);
            continue;
        }
        const QString name = arg.mid(arg.startsWith("--") ? 2 : 1);
        bool taken = false;
        for (const char* option : QT_SWITCHES)
            taken = taken || name == QLatin1String(option);
        for (const char* option : QT_OPTIONS_WITH_VALUE) {
            if (name.startsWith(QLatin1String(option) + '=')) {
                taken = true;
            } else if (name == QLatin1String(option) && i + 1 < arguments.size()) {
                taken = true;
                ++i;
            }
            if (taken)
                break;
        }
        if (!taken)
            out << arg;
    }
    return out;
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
    // Without a display the application object cannot be made at all, so an option the
    // program does not know is answered here too, once Qt's own are set aside.
    const CommandLine command = parse_command_line(without_qt_options(arguments));
    if (command.action != CommandLine::Action::Open)
        return answer_command_line(command);
    return std::nullopt;
}
