/*
 * Works out whether a window can be opened at all and words the single line printed when it
 * cannot. The check comes in two stages: missing_display_text looks at the arguments and
 * environment alone, then the hold and release pair brackets the moment Qt really tries to
 * connect. Between those two calls, Qt's messages collect in a list instead of being printed. The
 * list and the earlier handler are file-level variables, so every release needs a hold before it.
 */
#include "display_check.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* system_getenv(const char* name) {
    return std::getenv(name);
}

bool is_set(const char* value) {
    return value && *value;
}

// The value of Qt's -platform option (also --platform, -platform=NAME); null when not given.
const char* platform_option(int argc, char** argv, bool* display_option) {
    const char* found = nullptr;
    // Later options overwrite earlier ones, so with "-platform xcb -platform offscreen" the result
    // is "offscreen".
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        if (arg[0] != '-')
            continue;
        const char* name = arg + (arg[1] == '-' ? 2 : 1);
        // The value is consumed here so that it is not scanned as an argument of its own; a
        // trailing -platform with no value leaves the result as it was.
        if (std::strcmp(name, "platform") == 0 && i + 1 < argc)
            found = argv[++i];
        else if (std::strncmp(name, "platform=", 9) == 0)
            found = name + 9;
        else if (std::strcmp(name, "display") == 0 || std::strncmp(name, "display=", 8) == 0)
            *display_option = true;
    }
    return found;
}

QString no_display_words() {
    return QStringLiteral("set DISPLAY or WAYLAND_DISPLAY; corvanel-cli works without one");
}

// A message and its context; the context's strings live in Qt's static data.
struct Held {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
std::vector<Held>* held = nullptr;
QtMessageHandler previous = nullptr;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt gives up here, after its own warnings; only the cause is worth a line.
        QString detail;
        for (const Held& h : *held)
            if (h.text.contains(QLatin1String("display"), Qt::CaseInsensitive)) {
                detail = h.text;
                break;
            }
        std::fprintf(stderr, "%s\n",
                     unreachable_display_text(detail.isEmpty() ? text.section('\n', 0, 0) : detail)
                         .toLocal8Bit()
                         .constData());
        std::fflush(stderr);
        // Ends the process without destructors or exit handlers, hence the explicit flush just
        // before.
        std::_Exit(1);
    }
    held->push_back({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

QString missing_display_text(int argc, char** argv, const char* (*getenv)(const char*)) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!getenv)
        getenv = system_getenv;
    bool display_option = false;
    const char* platform = platform_option(argc, argv, &display_option);
    if (!platform)
        platform = getenv("QT_QPA_PLATFORM");
    // Qt tries the names of a list in turn; "name:options" carries options for one of them.
    const QString platforms =
        is_set(platform) ? QString::fromLocal8Bit(platform) : QStringLiteral("xcb");
    // One entry that needs no display settles it: "xcb;offscreen" gives an empty text even with no
    // display named.
    for (const QString& entry : platforms.split(';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(':', 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return QString(); // a platform that needs no display (offscreen, vnc, eglfs, ...)
    }
    if (display_option || is_set(getenv("DISPLAY")) || is_set(getenv("WAYLAND_DISPLAY")))
        return QString();
    return QStringLiteral("corvanel: no display: ") + no_display_words();
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(getenv);
    return QString();
#endif
}

QString unreachable_display_text(const QString& detail) {
    QString reason = detail.simplified();
    // "qt.qpa.xcb: could not connect to display :1" becomes "could not connect to display :1".
    // Cutting at the first space relies on simplified() having trimmed the text.
    if (reason.startsWith(QLatin1String("qt.qpa.")))
        reason = reason.section(' ', 1);
    return QStringLiteral("corvanel: no display") +
           (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)) +
           QStringLiteral(": ") + no_display_words();
}

void hold_platform_messages() {
    // The list must exist before the handler is installed, since hold() dereferences it on every
    // message.
    held = new std::vector<Held>;
    previous = qInstallMessageHandler(hold);
}

void release_platform_messages() {
    // The earlier handler goes back first; otherwise the replay below would land in hold() and
    // grow the list while it is being walked.
    qInstallMessageHandler(previous);
    for (const Held& h : *held)
        qt_message_output(h.type, QMessageLogContext(h.file, h.line, h.function, h.category),
                          h.text);
    delete held;
    held = nullptr;
}
