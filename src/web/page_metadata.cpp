/*
 * Collects artist, album and date from a page, asking OpenGraph tags first, then JSON-LD blocks,
 * then the page text. One working record passes through these stages, and a later source fills
 * only a field that is still empty, so their order decides which value wins. Tags and script
 * blocks are found by moving finders forward through the raw source, not by building a document
 * tree. Only the JSON-LD stage can fail: a block that is not JSON is passed over, but an "@type"
 * or name of the wrong kind can end the whole extraction.
 */
#include "web/page_parser.h"

#include "web/html_scan.h"
#include "web/html_text.h"
#include "web/page_title.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace web {
namespace {

bool is_quote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

int skip_space(const QString& t, int i) {
    while (i < t.size() && is_space(t.at(i)))
        ++i;
    return i;
}

// The first index >= pos where `keyword` (case-insensitive) starts a match accepted by
// `tail`, which returns the match's end or -1. Positions never decrease between calls, and
// each occurrence is tested once.
class MatchFinder {
public:
    // `tail` is given the index just after the keyword: 8 when "property" starts at 0.
    MatchFinder(const QString& text, const QString& keyword, std::function<int(int)> tail)
        : _text(text), _keyword(keyword), _tail(std::move(tail)) {}
    // The last match is kept and returned again while it lies at or after pos, so a look ahead
    // past the current tag costs no second search. *end is meaningful only when the result is not
    // -1.
    int from(int pos, int* end) {
        if (_found == -1)
            return -1;
        if (_found < pos) {
            // Set before the search so that a failure is remembered: positions only grow, so every
            // later call can answer -1 at once.
            _found = -1;
            for (int k = _text.indexOf(_keyword, pos, Qt::CaseInsensitive); k >= 0;
                 k = _text.indexOf(_keyword, k + 1, Qt::CaseInsensitive)) {
                const int e = _tail(k + _keyword.size());
                if (e >= 0) {
                    _found = k;
                    _end = e;
                    break;
                }
            }
        }
        *end = _end;
        return _found;
    }

private:
    // Held by reference, so the text must outlive the finder.
    const QString& _text;
    QString _keyword;
    std::function<int(int)> _tail;
    // -2 means not searched yet; it is below any valid pos and so starts the first search. -1
    // means no match is left.
    int _found = -2;
    int _end = -1;
};

// OpenGraph meta tags: "og:" name (lower case) -> decoded, trimmed content.
class OpenGraphReader {
public:
    explicit OpenGraphReader(const QString& source) : _s(source) {}

    QMap<QString, QString> read() {
        QMap<QString, QString> map;
        // The first pass takes tags with property before content and overwrites, so the last such
        // tag wins for a name. The second takes the reverse order and adds only names still
        // missing, so there the first tag wins.
        scan(map, true);
        scan(map, false);
        return map;
    }

private:
    const QString& _s;

    // optional white space, "=", optional white space, a quote: the index after the quote.
    int equals_quote(int i) const {
        i = skip_space(_s, i);
        if (i >= _s.size() || _s.at(i) != QLatin1Char('='))
            return -1;
        i = skip_space(_s, i + 1);
        return i < _s.size() && is_quote(_s.at(i)) ? i + 1 : -1;
    }

    // ="og:name" after "property": the index after the closing quote; the name to *name.
    int og_name(int i, QString* name) const {
        i = equals_quote(i);
        if (i < 0 || _s.midRef(i, 3).compare(QLatin1String("og:"), Qt::CaseInsensitive) != 0)
            return -1;
        const int start = i + 3;
        int e = start;
        while (e < _s.size() && is_word(_s.at(e)))
            ++e;
        // At least one word character is needed, with a quote directly after the last one; a name
        // broken off by anything else is no match.
        if (e == start || e >= _s.size() || !is_quote(_s.at(e)))
            return -1;
        // The finder in scan passes null because it needs only the end. Once a match is accepted,
        // scan calls again with a pointer to get the name.
        if (name)
            *name = _s.mid(start, e - start).toLower();
        return e + 1;
    }

    // The finders search the whole source, not one tag, so a hit may belong to a later tag. That
    // is why each position found is compared with the tag's end, g or g2, before it is used.
    void scan(QMap<QString, QString>& map, bool property_first) {
        const int n = _s.size();
        NextFinder meta(_s, QStringLiteral("<meta"), -1, Qt::CaseInsensitive);
        NextFinder gt(_s, QStringLiteral(">"));
        NextFinder dq(_s, QStringLiteral("\""));
        NextFinder sq(_s, QStringLiteral("'"));
        MatchFinder property(_s, QStringLiteral("property"),
                             [this](int i) { return og_name(i, nullptr); });
        MatchFinder content(_s, QStringLiteral("content"),
                            [this](int i) { return equals_quote(i); });
        auto value_end = [&](int from) {
            const int a = dq.from(from);
            const int b = sq.from(from);
            return a < 0 ? b : (b < 0 ? a : qMin(a, b));
        };
        int pos = 0;
        while (pos < n) {
            const int m = meta.from(pos);
            if (m < 0)
                return;
            // "<meta" is five characters long, and white space must follow, so a longer tag name
            // such as "<metadata" is not taken.
            if (m + 5 >= n || !is_space(_s.at(m + 5))) {
                pos = m + 1;
                continue;
            }
            // A last tag without ">" is treated as running to the end of the source.
            int g = gt.from(m);
            if (g < 0)
                g = n;
            if (property_first) {
                int name_end = -1;
                const int p = property.from(m + 6, &name_end);
                if (p < 0 || p >= g) {
                    pos = g; // no later meta tag inside this one fares better
                    continue;
                }
                int value_start = -1;
                const int c = content.from(name_end, &value_start);
                if (c < 0 || c >= g) {
                    pos = g;
                    continue;
                }
                // Only the start of the content attribute was tested against g, so a value that
                // itself holds ">" is still read up to its quote.
                const int v = value_end(value_start);
                if (v < 0)
                    return; // no value can end any more
                QString name;
                // "property" has 8 letters, so p + 8 is the index og_name was given when the
                // finder accepted this match.
                og_name(p + 8, &name);
                map.insert(name, decode_html(_s.mid(value_start, v - value_start).trimmed()));
                pos = v + 1;
            } else {
                int value_start = -1;
                const int c = content.from(m + 6, &value_start);
                if (c < 0 || c >= g) {
                    pos = g;
                    continue;
                }
                const int v = value_end(value_start);
                if (v < 0)
                    return;
                // The tag's end is looked up again behind the value, because g may be a ">" inside
                // the value. The property must come before this second end.
                int g2 = gt.from(v + 1);
                if (g2 < 0)
                    g2 = n;
                int name_end = -1;
                const int p = property.from(v + 1, &name_end);
                if (p < 0 || p >= g2) {
                    pos = c + 1;
                    continue;
                }
                QString name;
                og_name(p + 8, &name);
                if (!map.contains(name))
                    map.insert(name, decode_html(_s.mid(value_start, v - value_start).trimmed()));
                pos = name_end;
            }
        }
    }
};

// Null, undefined, false, 0, "" and empty arrays or objects all count as no value.
bool truthy(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble() != 0;
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
        return !v.toArray().isEmpty();
    case QJsonValue::Object:
        return !v.toObject().isEmpty();
    }
    return false;
}

// Takes a JSON value as text where the page must give text.
bool take_text(const QJsonValue& v, const char* what, QString* out, QString* error) {
    // An absent value is a success that leaves *out as it was. So "name": 0 passes without effect,
    // while "name": 5 is an error.
    if (!truthy(v))
        return true;
    if (!v.isString()) {
        *error = QStringLiteral("JSON-LD value \"%1\" is not text").arg(QLatin1String(what));
        return false;
    }
    *out = v.toString();
    return true;
}

// The name of an object ("byArtist", "brand"), or the text itself.
bool take_name_of(const QJsonValue& v, const char* what, QString* out, QString* error) {
    // A value that is neither object nor text, such as a list or a number, is passed over without
    // an error. Only a wrong "name" inside an object fails.
    if (v.isObject()) {
        QString name;
        if (!take_text(v.toObject().value(QLatin1String("name")), what, &name, error))
            return false;
        *out = name;
    } else if (v.isString()) {
        *out = v.toString();
    }
    return true;
}

QString first_four_digits(const QString& text) {
    // Counts digits in a row and stops at the fourth: "1.3.2019" reaches 4 at index 7 and gives
    // the text from index 4, "2019". In a longer run the first four count, so "20190301" also
    // gives "2019".
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        run = is_digit(text.at(i)) ? run + 1 : 0;
        if (run == 4)
            return text.mid(i - 3, 4);
    }
    return QString();
}

// One JSON-LD block. False with *error when a value of the wrong kind stops the parse.
bool read_json_ld(const QString& content, PageMetadata* m, QString* error) {
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8(), &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        return true; // not JSON (or nested too deep to read): the next block is read
    QJsonArray items;
    if (doc.isArray()) {
        items = doc.array();
    } else if (doc.object().contains(QLatin1String("@graph"))) {
        // When "@graph" is present but not an array, the list stays empty and the block adds
        // nothing.
        const QJsonValue graph = doc.object().value(QLatin1String("@graph"));
        if (graph.isArray())
            items = graph.toArray();
    } else {
        items.append(doc.object());
    }
    for (const QJsonValue& item_value : items) {
        if (!item_value.isObject())
            continue;
        const QJsonObject item = item_value.toObject();
        const QJsonValue type_value = item.value(QLatin1String("@type"));
        QString type;
        if (type_value.isString()) {
            // A missing "@type" leaves the type empty, so the item matches neither kind below.
            // Null or a list is not undefined and ends in the error.
            type = type_value.toString().toLower();
        } else if (!type_value.isUndefined()) {
            *error = QStringLiteral("JSON-LD \"@type\" is not text");
            return false;
        }
        // Substring tests on the lower-case type, so "MusicAlbum" and "MusicRecording" both count
        // as music.
        const bool music =
            type.contains(QLatin1String("music")) || type.contains(QLatin1String("album"));
        const bool product = type.contains(QLatin1String("product"));
        if (music || product) {
            // The first album found is kept. With an album already known, take_text is not called
            // at all, so a wrong kind of "name" then goes unnoticed and causes no error.
            if (m->album.isEmpty() &&
                !take_text(item.value(QLatin1String("name")), "name", &m->album, error))
                return false;
            const char* by = music ? "byArtist" : "brand";
            if (m->artist.isEmpty() &&
                !take_name_of(item.value(QLatin1String(by)), by, &m->artist, error))
                return false;
        }
        if (music && m->date.isEmpty()) {
            const QJsonValue published = item.value(QLatin1String("datePublished"));
            if (truthy(published)) {
                if (!published.isString())
                    return true; // the rest of this block is abandoned
                // Text without four digits in a row leaves the date empty, so a later item or
                // block can still supply it.
                m->date = first_four_digits(published.toString());
            }
        }
        // "byArtist" was tried above, so "brand" is used only if that gave no artist.
        if (product && music) {
            // A type naming both kinds is read as both.
            if (m->artist.isEmpty() &&
                !take_name_of(item.value(QLatin1String("brand")), "brand", &m->artist, error))
                return false;
        }
    }
    return true;
}

// <script type="application/ld+json" ...> blocks, in page order.
QStringList json_ld_blocks(const QString& s) {
    QStringList blocks;
    const int n = s.size();
    NextFinder script(s, QStringLiteral("<script"), -1, Qt::CaseInsensitive);
    NextFinder gt(s, QStringLiteral(">"));
    NextFinder end(s, QStringLiteral("</script>"), -1, Qt::CaseInsensitive);
    const QString type = QStringLiteral("application/ld+json");
    int pos = 0;
    while (pos < n) {
        const int o = script.from(pos);
        if (o < 0)
            break;
        int i = o + 7;
        const int after_name = i;
        i = skip_space(s, i);
        // "type" has to be the first attribute after the tag name, with white space before it;
        // otherwise the tag is skipped.
        bool ok = i > after_name &&
                  s.midRef(i, 4).compare(QLatin1String("type"), Qt::CaseInsensitive) == 0;
        if (ok) {
            i = skip_space(s, i + 4);
            ok = i < n && s.at(i) == QLatin1Char('=');
        }
        if (ok) {
            i = skip_space(s, i + 1);
            // i stands on the opening quote. The closing quote must follow the type directly, and
            // the bounds are tested before at(), which needs a valid index.
            ok = i < n && is_quote(s.at(i)) &&
                 s.midRef(i + 1, type.size()).compare(type, Qt::CaseInsensitive) == 0 &&
                 i + 1 + type.size() < n && is_quote(s.at(i + 1 + type.size()));
        }
        if (!ok) {
            pos = o + 1;
            continue;
        }
        // Skips both quotes and the 19 characters of the type: with the opening quote at i, the
        // search for ">" starts at i + 21.
        const int g = gt.from(i + 2 + type.size());
        if (g < 0)
            break;
        const int e = end.from(g + 1);
        if (e < 0)
            break;
        blocks.append(s.mid(g + 1, e - g - 1));
        // "</script>" is 9 characters long, so the next search starts right behind it.
        pos = e + 9;
    }
    return blocks;
}

} // namespace

bool _extract_metadata(const QString& source, const QString& text, PageMetadata* metadata,
                       QString* error) {
    // Results collect in m while *metadata is reset to empty fields. After a failure the caller
    // therefore sees an empty record, not a half-filled one.
    PageMetadata m;
    *metadata = m;
    if (source.isEmpty())
        return true;
    const QMap<QString, QString> og = OpenGraphReader(source).read();
    const auto title = og.constFind(QStringLiteral("title"));
    if (title != og.constEnd()) {
        // With site name "Shop", the title "Artist「Album」 | Shop" first loses " | Shop" and then
        // splits into "Artist" and "Album". Without brackets, what is left of the title becomes
        // the album.
        QString t = title.value();
        const auto site = og.constFind(QStringLiteral("site_name"));
        if (site != og.constEnd())
            t = drop_site_name(t, site.value()).trimmed();
        t = drop_shop_suffix(t).trimmed();
        if (!split_bracketed(t, &m.artist, &m.album))
            m.album = t;
    }
    const auto site = og.constFind(QStringLiteral("site_name"));
    // The site name supplies the artist only when the title gave none. It can come back empty,
    // when the name starts with a word such as "Official".
    if (m.artist.isEmpty() && site != og.constEnd()) {
        const QString artist = artist_from_site_name(site.value());
        if (!artist.isEmpty())
            m.artist = artist;
    }
    const auto description = og.constFind(QStringLiteral("description"));
    if (description != og.constEnd())
        m.date = year_of_first_date(description.value());
    for (const QString& block : json_ld_blocks(source)) {
        if (!read_json_ld(block, &m, error))
            return false;
    }
    // The text is asked last, and the first date anywhere in it counts.
    if (m.date.isEmpty() && !text.isEmpty())
        m.date = year_of_first_date(text);
    // This is for an album name taken from JSON-LD, such as "Artist『Album』"; an OpenGraph title
    // has already been through the same split.
    if (!m.album.isEmpty() && m.artist.isEmpty()) {
        QString artist;
        QString album;
        if (split_bracketed(m.album, &artist, &album)) {
            m.artist = artist;
            m.album = album;
        }
    }
    *metadata = m;
    return true;
}

} // namespace web
