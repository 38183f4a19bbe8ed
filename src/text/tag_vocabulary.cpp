/*
 * Keeps the tag table and derives the key list and the default column order from it, so both
 * follow its row order. The alignment and width tables are written out separately by UI name and
 * must be kept in step by hand.
 */
#include "text/tag_vocabulary.h"

const QString MIXED_PLACEHOLDER = QStringLiteral("<mixed>");

const std::vector<TagInfoEntry>& TAG_INFO() {
    static const std::vector<TagInfoEntry> info = {
        {"AlbumArtist", "Album Artist", "albumartist", "albumartist"},
        {"Artist", "Artist", "artist", "artist"},
        {"Album", "Album", "album", "album"},
        {"DiscNumber", "Disc Number", "discnumber", "disc"},
        {"TrackNumber", "Track Number", "tracknumber", "track"},
        {"Title", "Title", "title", "title"},
        {"Date", "Date", "date", "date"},
        {"Genre", "Genre", "genre", "genre"},
        {"Composer", "Composer", "composer", "composer"},
        {"Comment", "Comment", "comment", ""},
    };
    // Checked only in builds with assertions on; a new row needs TAG_COUNT raised with it.
    Q_ASSERT(int(info.size()) == TAG_COUNT);
    return info;
}

// The match is exact, so "albumartist" finds nothing. The pointer leads into the static table and
// stays valid after the call.
const TagInfoEntry* tag_info(const QString& ui_name) {
    for (const auto& e : TAG_INFO())
        if (e.name == ui_name)
            return &e;
    return nullptr;
}

QStringList file_tag_keys() {
    QStringList keys;
    for (const auto& e : TAG_INFO())
        keys << e.key;
    return keys;
}

const QSet<QString>& RIGHT_ALIGN_TAGS() {
    static const QSet<QString> s = {"Date", "DiscNumber", "TrackNumber"};
    return s;
}

const QMap<QString, int>& NARROW_COLUMN_TAGS() {
    static const QMap<QString, int> m = {{"DiscNumber", 50}, {"TrackNumber", 50}};
    return m;
}

QStringList default_tag_order() {
    // "Filename" has no row in the table, so tag_info gives nullptr for this first entry.
    QStringList order{"Filename"};
    for (const auto& e : TAG_INFO())
        order << e.name;
    return order;
}
