#pragma once

#include <QString>
#include <QStringList>

class Corvanel;

// The files and folders named on the command line, opened in the window.
struct StartFiles {
    QStringList files;     // audio files, the folders' ones in their walk order
    QStringList not_found; // arguments that name nothing, as given
    QStringList skipped;   // arguments that name something that is not an audio file or folder
};

StartFiles start_files(const QStringList& arguments);

// "Not found: NAME" and "Skipped: NAME" (several names joined by commas, the two parts by
// "; "); empty when every argument was taken.
QString start_files_note(const StartFiles& start);

// Loads the files into `window`; what was left out is then named in the status bar after
// what the load says.
void open_start_files(Corvanel& window, const QStringList& arguments);
