#include "ui/about.h"

#include <QtGlobal>

#include <taglib.h>

QString library_versions() {
    return QStringLiteral("Qt %1, TagLib %2.%3.%4")
        .arg(QString::fromLatin1(qVersion()))
        .arg(TAGLIB_MAJOR_VERSION)
        .arg(TAGLIB_MINOR_VERSION)
        .arg(TAGLIB_PATCH_VERSION);
}

QString about_text() {
    // Version and rights come from the build, where the package takes them from too.
    return QStringLiteral("Corvanel " CORVANEL_VERSION "\n\n"
                          "Edits the tags of MP3, WAV, FLAC and M4A files.\n\n"
                          "Copyright The Corvanel developers. " CORVANEL_RIGHTS "\n\n"
                          "Runs on %1.")
        .arg(library_versions());
}
