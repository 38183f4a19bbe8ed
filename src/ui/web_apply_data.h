#pragma once

#include <QString>
#include <QVector>

#include <utility>

class AudioFile;

// What the web import hands to the main window after the user reviewed it.
struct WebTrackRow {
    QString track_number;            // "TrackNumber", trimmed
    QString title;                   // "Title", trimmed
    AudioFile* audio_file = nullptr; // the loaded file the row maps to, if any
};

struct WebApplyData {
    // UI tag name -> value, only non-empty fields, in the dialog's field order.
    QVector<std::pair<QString, QString>> common;
    QVector<WebTrackRow> tracks;
};
