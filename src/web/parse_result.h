#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

// Plain results of the page parsers. They carry no widgets and no network state, so the
// import dialog, the command-line tool and the tests all read the same values.
namespace web {

// One row of a parsed track list: the number left-padded with zeros to at least two digits
// ("01", "12", "103") and the title.
struct ParsedTrack {
    QString number;
    QString title;

    bool operator==(const ParsedTrack& o) const { return number == o.number && title == o.title; }
    bool operator!=(const ParsedTrack& o) const { return !(*this == o); }
};

using ParsedTracks = QVector<ParsedTrack>;

// How often each writer is credited in the track-list tables, in order of first credit.
class ComposerTally {
public:
    void add(const QString& name);
    bool isEmpty() const { return _entries.isEmpty(); }
    int count(const QString& name) const;
    // The most credited name; on equal counts the one credited first. Empty when none.
    QString most_credited() const;
    const QVector<std::pair<QString, int>>& entries() const { return _entries; }

private:
    QVector<std::pair<QString, int>> _entries;
    QHash<QString, int> _index; // name -> position in _entries
};

// What a parser hands to the dialog's parse-result step.
struct ParseResult {
    QString albumartist;
    QString artist;
    QString album;
    QString date;
    // The Wikipedia parser always gives a genre (possibly empty); the page-text parser gives
    // none, and the dialog then keeps what its Genre field holds.
    std::optional<QString> genre;
    QString composer;
    ParsedTracks tracks;
};

enum class ParserKind { Wikipedia, Page };

} // namespace web
