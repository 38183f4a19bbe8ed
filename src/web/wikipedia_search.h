#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace web {

class HttpClient;

// Where the two Wikipedia editions live and how long to wait for them. Tests point the hosts
// at http://127.0.0.1:PORT and shorten the time-outs.
struct WikipediaSite {
    QString scheme = QStringLiteral("https");
    QString en_host = QStringLiteral("en.wikipedia.org");
    QString ja_host = QStringLiteral("ja.wikipedia.org");
    // Shared by every language edition; an address containing it is a Wikipedia article
    // (the page download's choice of parser).
    QString domain = QStringLiteral("wikipedia.org");
    int search_timeout_ms = 10000;
    int page_timeout_ms = 15000;

    QString host_for(const QString& language) const; // "ja" -> ja_host, anything else en_host
};

// User-Agent values sent with the two kinds of request.
extern const QByteArray SEARCH_USER_AGENT;
extern const QByteArray PAGE_USER_AGENT;

// Percent-encodes the UTF-8 form of `text`: everything except ASCII letters, digits, "-",
// ".", "_", "~" and the characters in `keep` becomes %XX (upper-case hex).
QByteArray percent_encode(const QString& text, const QByteArray& keep = "/");

// "ja" first when artist or album holds CJK or full-width characters, else "en" first.
QStringList search_languages(const QString& artist, const QString& album);

// The queries for one language edition, most specific first; `artist` may be empty.
QStringList search_queries(const QString& language, const QString& artist, const QString& album);

// The MediaWiki full-text search request for `query` on the edition of `language`.
QUrl search_url(const WikipediaSite& site, const QString& language, const QString& query);

// The article address for a result title: spaces become "_", "/" and ":" stay readable.
QString article_address(const WikipediaSite& site, const QString& language, const QString& title);

// The snippet as scored: markup runs "<...>" removed, lower case.
QString plain_snippet(const QString& snippet);

// How well a search result looks like the album article; `artist` may be empty.
int score_search_result(const QString& title, const QString& snippet, const QString& artist,
                        const QString& album);

// The best-scoring result of a MediaWiki "search" array; ties go to the earlier result.
struct BestResult {
    int index = -1; // -1: the array was empty
    int score = 0;
    QString title;
};
BestResult best_search_result(const QJsonArray& results, const QString& artist,
                              const QString& album);

// Results below this score are never taken for the album's article.
constexpr int MIN_ACCEPTED_SCORE = 5;

// What a whole search came to.
struct SearchOutcome {
    enum class Status { Found, NotFound, Failed };
    Status status = Status::NotFound;
    QString title;   // Found: the article title
    QString address; // Found: the article address
    QString error;   // Failed: what went wrong
};

// Runs the queries of both editions in order and stops at the first result that scores at
// least MIN_ACCEPTED_SCORE. The first request, decoding or JSON failure ends the search.
// `album` must not be empty; both texts are used as given (trim them first).
SearchOutcome search_wikipedia_article(HttpClient& client, const WikipediaSite& site,
                                       const QString& artist, const QString& album);

} // namespace web
