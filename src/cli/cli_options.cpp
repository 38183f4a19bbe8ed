#include "cli_options.h"

bool take_options(const QStringList& args, const std::function<bool(int* i)>& take,
                  QStringList* files) {
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (!a.startsWith("--"))
            break;
        if (!take(&i))
            return false;
    }
    *files = args.mid(i);
    return true;
}

int id3v2_version_named(const QString& value) {
    return value == "3" || value == "4" ? value.toInt() : 0;
}
