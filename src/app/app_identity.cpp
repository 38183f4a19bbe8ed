#include "app_identity.h"

#include "ui/corvanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

namespace {

QIcon application_icon() {
    // A portable copy carries its icon file beside the executable.
    const QString beside = Corvanel::resource_path("corvanel.ico");
    if (QFileInfo::exists(beside))
        return QIcon(beside);
    // An installed copy finds its icon in the desktop theme; the built-in sizes stand in
    // where no theme has it.
    QIcon built_in;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        built_in.addFile(QStringLiteral(":/icons/corvanel-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("corvanel"), built_in);
}

} // namespace

void set_application_identity(QApplication& app) {
    app.setApplicationName(QStringLiteral("corvanel"));
    app.setApplicationVersion(QStringLiteral(CORVANEL_VERSION));
    app.setDesktopFileName(QStringLiteral(CORVANEL_APP_ID));
    app.setWindowIcon(application_icon());
}
