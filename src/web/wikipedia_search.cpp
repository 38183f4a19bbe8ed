/*
 * Finds an album's Wikipedia article by asking the search API of one language edition after the
 * other and scoring the hits. The script used in artist and album decides which edition comes
 * first, and each edition is asked from the narrowest query to the broadest. A hit list travels
 * from run_query as JSON to best_search_result, which scores title and snippet in lower case. The
 * first list whose best hit reaches the threshold ends the search, and that title becomes the
 * address.
 */
#include "web/wikipedia_search.h"

#include "web/http_fetch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace web {

// The two constants are visible to other translation units only because the included header
// declares them extern; a plain const at namespace scope would have internal linkage.
const QByteArray SEARCH_USER_AGENT = "Corvanel/1.0";
const QByteArray PAGE_USER_AGENT = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

namespace {

const QString ALBUM_WORD = QStringLiteral("album");
const QString ALBUM_WORD_JA = QStringLiteral("アルバム");

bool is_cjk_or_fullwidth(QChar c) {
    const ushort u = c.unicode();
    // Kana, ideographs and the ideographic space fall in the first range, full-width Latin letters
    // and half-width kana in the second.
    return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

bool contains_album_word(const QString& text) {
    return text.contains(ALBUM_WORD) || text.contains(ALBUM_WORD_JA);
}

bool is_open_paren(QChar c) {
    return c == QLatin1Char('(') || c == QChar(0xFF08);
}
bool is_close_paren(QChar c) {
    return c == QLatin1Char(')') || c == QChar(0xFF09);
}

// Points for how the title begins with or holds the album.
int album_title_points(const QString& title, const QString& album) {
    // The tests run from strictest to loosest and the first that holds decides. For the album
    // "blue train", the title "blue train" gets 20, "blue train (album)" 18, "blue train sessions"
    // 15, "the blue train" 5 and "giant steps" -10. "blue trains" gets 5 as well, because neither
    // a space nor a parenthesis follows the name.
    if (title == album)
        return 20;
    if (title.startsWith(album)) {
        int i = album.size();
        while (i < title.size() && title.at(i).isSpace())
            ++i;
        if (i < title.size() && is_open_paren(title.at(i)))
            return 18;
        if (title.size() > album.size() && title.at(album.size()).isSpace())
            return 15;
    }
    if (title.contains(album))
        return 5;
    return -10;
}

// What the title says besides the album and a parenthesised qualifier.
QString title_remainder(const QString& title, const QString& album) {
    QString rest = title;
    rest.remove(album);
    rest = rest.trimmed();
    int open = -1;
    for (int i = 0; i < rest.size() && open < 0; ++i)
        if (is_open_paren(rest.at(i)))
            open = i;
    if (open >= 0) {
        // Searching from the end pairs the first opening parenthesis with the last closing one, so
        // nested pairs go as a whole. With no closing one after it, the text stays and counts as a
        // remainder.
        for (int i = rest.size() - 1; i > open; --i) {
            if (is_close_paren(rest.at(i))) {
                rest.remove(open, i - open + 1);
                break;
            }
        }
    }
    return rest.trimmed();
}

// One search request; on success `results` holds the "search" array (possibly empty).
bool run_query(HttpClient& client, const WikipediaSite& site, const QString& language,
               const QString& query, QJsonArray& results, QString& error) {
    const HttpResponse response =
        client.get(search_url(site, language, query), SEARCH_USER_AGENT, site.search_timeout_ms);
    if (!response.ok) {
        error = response.error;
        return false;
    }
    const DecodedText text = decode_utf8_strict(response.body);
    if (!text.ok) {
        error = text.error;
        return false;
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(text.text.toUtf8(), &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        error =
            QStringLiteral("Invalid JSON in the search answer: %1").arg(parse_error.errorString());
        return false;
    }
    // Anything but {"query": {"search": [...]}} counts as no results.
    results = document.object()
                  .value(QStringLiteral("query"))
                  .toObject()
                  .value(QStringLiteral("search"))
                  .toArray();
    return true;
}

} // namespace

QString WikipediaSite::host_for(const QString& language) const {
    return language == QLatin1String("ja") ? ja_host : en_host;
}

QByteArray percent_encode(const QString& text, const QByteArray& keep) {
    return text.toUtf8().toPercentEncoding(keep);
}

QStringList search_languages(const QString& artist, const QString& album) {
    const QString both = artist + QLatin1Char(' ') + album;
    for (const QChar c : both)
        if (is_cjk_or_fullwidth(c))
            return {QStringLiteral("ja"), QStringLiteral("en")};
    return {QStringLiteral("en"), QStringLiteral("ja")};
}

QStringList search_queries(const QString& language, const QString& artist, const QString& album) {
    QStringList queries;
    // Artist "x" and album "y" give "x y album", "x y" and "y" for the English edition. Without an
    // artist the bare album is the only query.
    if (!artist.isEmpty()) {
        const QString word = language == QLatin1String("ja") ? ALBUM_WORD_JA : ALBUM_WORD;
        queries << artist + QLatin1Char(' ') + album + QLatin1Char(' ') + word;
        queries << artist + QLatin1Char(' ') + album;
    }
    queries << album;
    return queries;
}

QUrl search_url(const WikipediaSite& site, const QString& language, const QString& query) {
    // Encoding the query keeps a "&" or "#" in a name from starting another parameter or a
    // fragment. The address is then already encoded, so it is parsed as such.
    const QByteArray address =
        site.scheme.toUtf8() + "://" + site.host_for(language).toUtf8() +
        "/w/api.php?action=query&list=search&format=json&srlimit=10&srsearch=" +
        percent_encode(query);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QString article_address(const WikipediaSite& site, const QString& language, const QString& title) {
    QString path_title = title;
    // Must come before the encoding, which would turn each space into %20.
    path_title.replace(QLatin1Char(' '), QLatin1Char('_'));
    return site.scheme + QStringLiteral("://") + site.host_for(language) +
           QStringLiteral("/wiki/") + QString::fromLatin1(percent_encode(path_title, "/:"));
}

QString plain_snippet(const QString& snippet) {
    QString plain;
    plain.reserve(snippet.size());
    int i = 0;
    while (i < snippet.size()) {
        // A markup run needs at least one character between "<" and ">".
        if (snippet.at(i) == QLatin1Char('<')) {
            const int close = snippet.indexOf(QLatin1Char('>'), i + 1);
            // An empty "<>" and a "<" with no ">" after it fail this test and are copied as
            // ordinary text.
            if (close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        plain.append(snippet.at(i));
        ++i;
    }
    return plain.toLower();
}

int score_search_result(const QString& title_text, const QString& snippet_text,
                        const QString& artist_text, const QString& album_text) {
    const QString title = title_text.toLower();
    const QString snippet = plain_snippet(snippet_text);
    const QString artist = artist_text.toLower();
    const QString album = album_text.toLower();

    // Example: title "Blue Train (album)" for album "Blue Train" gets 18 here and 4 for the album
    // word, 22 in all, before the snippet is looked at.
    int score = album_title_points(title, album);
    // Every string contains the empty string, so without the check a missing artist would earn
    // these points for each result.
    if (!artist.isEmpty() && title.contains(artist))
        score += 5;
    if (contains_album_word(title))
        score += 4;
    if (contains_album_word(snippet))
        score += 2;
    if (!artist.isEmpty() && snippet.contains(artist))
        score += 2;
    // Outweighs a good title match: "blue train (disambiguation)" gets 18 - 20 = -2, which even
    // both snippet bonuses lift only to 2, below the threshold.
    if (title.contains(QLatin1String("disambiguation")) ||
        title.contains(QStringLiteral("曖昧さ回避")))
        score -= 20;
    // Extra words mark a different subject: "blue train sessions" leaves "sessions" and drops from
    // 15 to 12, while a qualifier in parentheses costs nothing.
    if (title.contains(album) && !title_remainder(title, album).isEmpty())
        score -= 3;
    return score;
}

BestResult best_search_result(const QJsonArray& results, const QString& artist,
                              const QString& album) {
    BestResult best;
    for (int i = 0; i < results.size(); ++i) {
        const QJsonObject result = results.at(i).toObject();
        const QString title = result.value(QStringLiteral("title")).toString();
        const QString snippet = result.value(QStringLiteral("snippet")).toString();
        const int score = score_search_result(title, snippet, artist, album);
        // The index test lets the first result in even with a negative score; the strict
        // comparison keeps the earlier one on a tie.
        if (best.index < 0 || score > best.score) {
            best.index = i;
            best.score = score;
            best.title = title;
        }
    }
    return best;
}

SearchOutcome search_wikipedia_article(HttpClient& client, const WikipediaSite& site,
                                       const QString& artist, const QString& album) {
    SearchOutcome outcome;
    // With an artist this makes up to six requests, without one up to two.
    for (const QString& language : search_languages(artist, album)) {
        for (const QString& query : search_queries(language, artist, album)) {
            QJsonArray results;
            if (!run_query(client, site, language, query, results, outcome.error)) {
                outcome.status = SearchOutcome::Status::Failed;
                return outcome;
            }
            const BestResult best = best_search_result(results, artist, album);
            // A result without a title string has an empty title, from which no article address
            // could be built.
            if (best.index >= 0 && best.score >= MIN_ACCEPTED_SCORE && !best.title.isEmpty()) {
                outcome.status = SearchOutcome::Status::Found;
                outcome.title = best.title;
                outcome.address = article_address(site, language, best.title);
                return outcome;
            }
        }
    }
    outcome.status = SearchOutcome::Status::NotFound;
    return outcome;
}

} // namespace web
