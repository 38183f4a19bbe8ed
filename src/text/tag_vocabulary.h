#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The ten tags the program edits, in the one order every walk over them follows: the table's
// columns, the editor's fields, the CSV columns, the command line's --tags and the model's
// slots all take them from here.
struct TagInfoEntry {
    QString name;        // UI tag name, e.g. "AlbumArtist"
    QString label;       // shown text, e.g. "Album Artist"
    QString key;         // file tag key, e.g. "albumartist"
    QString placeholder; // its name in a file name pattern ("track" for "{track}"); "": none
};

constexpr int TAG_COUNT = 10;

const std::vector<TagInfoEntry>& TAG_INFO();
const TagInfoEntry* tag_info(const QString& ui_name); // nullptr when not one of the ten
QStringList file_tag_keys();                          // the ten keys in TAG_INFO order

const QSet<QString>& RIGHT_ALIGN_TAGS();
const QMap<QString, int>& NARROW_COLUMN_TAGS();
QStringList default_tag_order(); // "Filename" then the ten

extern const QString MIXED_PLACEHOLDER; // "<mixed>"
