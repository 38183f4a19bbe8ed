#include "cli_options.h"

#include "cli.h"

#include "model/local_names.h"

bool take_options(const QStringList& args, const std::function<bool(int* i)>& take,
                  QStringList* files) {
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (!shown_path(a).startsWith("--"))
            break;
        if (is_refused_path(a)) {
            cli_err(QStringLiteral("unknown option: %1").arg(shown_path(a)));
            return false;
        }
        if (!take(&i))
            return false;
    }
    *files = args.mid(i);
    return true;
}

bool name_refused(const QString& path) {
    if (!is_refused_path(path))
        return false;
    cli_err(QStringLiteral("%1: %2").arg(shown_path(path), not_utf8_reason()));
    return true;
}

int id3v2_version_named(const QString& value) {
    return value == "3" || value == "4" ? value.toInt() : 0;
}
