#pragma once

#include <QString>

// Where "corvanel_settings.json" lives. A copy run from its own folder (a build tree, an
// unpacked portable folder) keeps it beside the executable, so the settings travel with it.
// An installed copy, or one whose folder it may not write, keeps it in the user's
// configuration folder instead: otherwise every column drag would fail to save, or, run as
// root, would leave a stray file in a system folder that no package owns.
struct SettingsPlaces {
    QString program_dir; // the folder that holds the executable
    bool program_dir_writable = false;
    bool installed = false; // see is_installed_copy
    QString config_dir;     // the user's configuration folder for this program
};

QString settings_file_path(const SettingsPlaces& places);

// The install rules put the desktop entry under share/applications beside the bin folder;
// a build tree or a portable folder has none there.
bool is_installed_copy(const QString& program_dir);

// Whether this process may create files in `dir` (false for a missing folder).
bool folder_is_writable(const QString& dir);

// Creates the folder of `settings_file` when it is the user's configuration folder, which a
// new user does not have yet; any other missing folder stays missing, and the save that
// follows reports it. Gives whether the folder exists afterwards.
bool make_settings_folder(const QString& settings_file);

// The places of this run: the executable's folder and QStandardPaths::AppConfigLocation.
// Needs the application object, whose name the configuration folder carries.
SettingsPlaces current_settings_places();
