/*
 * Chooses the path of the settings file and prepares its folder. current_settings_places gathers
 * the facts about this run, and settings_file_path decides from those alone, without touching the
 * disk. make_settings_folder works on the resulting path and has to run before a first save into a
 * new configuration folder.
 */
#include "model/settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char* const SETTINGS_NAME = "corvanel_settings.json";

} // namespace

QString settings_file_path(const SettingsPlaces& places) {
    // Without a home folder there is no configuration folder; beside the program is the only
    // place left, and a failed save there is reported as any other.
    const bool beside =
        (places.program_dir_writable && !places.installed) || places.config_dir.isEmpty();
    return QDir(beside ? places.program_dir : places.config_dir).filePath(SETTINGS_NAME);
}

bool is_installed_copy(const QString& program_dir) {
    const QDir bin(program_dir);
    // For a program in /usr/bin this looks in /usr/bin/../share/applications, which is
    // /usr/share/applications.
    return QFileInfo::exists(bin.filePath(QStringLiteral("../share/applications/") +
                                          QStringLiteral(CORVANEL_APP_ID ".desktop")));
}

bool folder_is_writable(const QString& dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

bool make_settings_folder(const QString& settings_file) {
    const QString folder = QFileInfo(settings_file).absolutePath();
    // mkpath also creates missing parents and accepts a folder that exists. Its result is not
    // needed, as the check below covers both cases.
    if (folder == QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

SettingsPlaces current_settings_places() {
    SettingsPlaces places;
    places.program_dir = QCoreApplication::applicationDirPath();
    places.program_dir_writable = folder_is_writable(places.program_dir);
    places.installed = is_installed_copy(places.program_dir);
    places.config_dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return places;
}
