/*
 * Each check feeds fuzzer bytes to one part of the web code and returns an empty string, or a
 * message when the result contradicts itself. A failure reported with a reason passes; one without
 * a reason is a finding. Both parser checks hand their tracks to the same number test, and the
 * search check runs against a canned HTTP client, so no network is involved.
 */
#include "fuzz_checks.h"

#include "web/html_text.h"
#include "web/http_fetch.h"
#include "web/page_parser.h"
#include "web/wikipedia_parser.h"
#include "web/wikipedia_search.h"

namespace fuzz_checks {

namespace {

// The low bit of the first byte picks the reading. Even or empty input is decoded whole as UTF-8;
// odd input drops that byte and takes the rest as raw UTF-16 units, which lets lone surrogates
// through that UTF-8 decoding would replace.
QString text_of(const QByteArray& input) {
    if (input.isEmpty() || !(input[0] & 1))
        return QString::fromUtf8(input);
    const QByteArray rest = input.mid(1);
    // An odd last byte is left out: five remaining bytes give two characters. The constructor
    // copies them, so the text outlives rest.
    return QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2);
}

// Track numbers are digits, padded to at least two.
QString tracks_problem(const web::ParsedTracks& tracks) {
    for (const web::ParsedTrack& t : tracks) {
        // "07" passes, while "7", "1a" and an empty number are reported; an empty track list has
        // no problem.
        bool digits = t.number.size() >= 2;
        for (const QChar c : t.number)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            return QStringLiteral("a track numbered '%1'").arg(t.number);
    }
    return QString();
}

// Answers every request with the same body.
class FixedAnswer : public web::HttpClient {
public:
    explicit FixedAnswer(const QByteArray& body) : _body(body) {}
    web::HttpResponse get(const QUrl&, const QByteArray&, int) override {
        // Counted so that the search check can limit how often one search asks.
        ++requests;
        web::HttpResponse r;
        r.ok = true;
        r.status = 200;
        r.body = _body;
        r.content_type = "application/json; charset=utf-8";
        return r;
    }
    int requests = 0;

private:
    QByteArray _body;
};

} // namespace

QString html_text(const QByteArray& input) {
    const QString text = text_of(input);
    const QString decoded = web::decode_html(text);
    if (!text.contains(QLatin1Char('&')) && decoded != text)
        return QStringLiteral("text without references changed when decoded");
    // The results from here to the reference marks are ignored; these calls are run for crashes
    // and hangs alone.
    web::remove_tags(text);
    web::remove_tags(text, QStringLiteral(" "));
    web::replace_line_break_tags(text, QStringLiteral("\n"));
    web::reduce_page_to_text(text);
    web::remove_reference_marks(text);
    web::remove_reference_marks(text, true);
    const QString collapsed = web::collapse_white_space(text);
    // Starting at 1 keeps i - 1 valid and skips texts shorter than two characters.
    for (int i = 1; i < collapsed.size(); ++i)
        if (collapsed[i].isSpace() && collapsed[i - 1].isSpace())
            return QStringLiteral("white space left uncollapsed at %1").arg(i);
    return QString();
}

QString page_parser(const QByteArray& input) {
    const web::DecodedText page = web::decode_by_content_type(input, "text/html");
    if (!page.ok)
        return page.error.isEmpty() ? QStringLiteral("a decode failure without a reason")
                                    : QString();
    web::ParseResult result;
    QString error;
    if (!web::_parse_content(web::reduce_page_to_text(page.text), page.text, &result, &error))
        return error.isEmpty() ? QStringLiteral("a parse failure without a reason") : QString();
    // The two parsers differ here: this one must leave the genre unset, the Wikipedia one must
    // always set it.
    if (result.genre)
        return QStringLiteral("a genre from a shop page");
    return tracks_problem(result.tracks);
}

QString wikipedia_parser(const QByteArray& input) {
    const web::ParseResult result = web::_parse_wikipedia(QString::fromUtf8(input));
    if (!result.genre)
        return QStringLiteral("no genre from the Wikipedia parser");
    return tracks_problem(result.tracks);
}

QString wikipedia_search(const QByteArray& input) {
    // "artist NUL album NUL answer", or the answer alone.
    QString artist = QStringLiteral("Band");
    QString album = QStringLiteral("Album");
    QByteArray body = input;
    const int first = input.indexOf('\0');
    // Stays -1 unless both separators exist, and then the whole input is the answer, searched
    // under the default names.
    const int second = first < 0 ? -1 : input.indexOf('\0', first + 1);
    if (second >= 0) {
        artist = QString::fromUtf8(input.left(first)).trimmed();
        const QString named = QString::fromUtf8(input.mid(first + 1, second - first - 1)).trimmed();
        // An empty album keeps the default, though the artist may become empty: "A", NUL, NUL,
        // "{}" searches for artist "A" and album "Album" with body "{}".
        if (!named.isEmpty())
            album = named;
        body = input.mid(second + 1);
    }
    FixedAnswer client(body);
    const web::SearchOutcome outcome =
        web::search_wikipedia_article(client, web::WikipediaSite(), artist, album);
    // Every request gets the same body, so an answer that keeps prompting further requests shows
    // up here as a count above six.
    if (client.requests > 6)
        return QStringLiteral("%1 requests for one search").arg(client.requests);
    switch (outcome.status) {
    case web::SearchOutcome::Status::Found:
        if (outcome.title.isEmpty() ||
            (!outcome.address.startsWith(QLatin1String("https://en.wikipedia.org/wiki/")) &&
             !outcome.address.startsWith(QLatin1String("https://ja.wikipedia.org/wiki/"))))
            return QStringLiteral("found '%1' at '%2'").arg(outcome.title, outcome.address);
        break;
    case web::SearchOutcome::Status::Failed:
        if (outcome.error.isEmpty())
            return QStringLiteral("a failed search without a reason");
        break;
    case web::SearchOutcome::Status::NotFound:
        break;
    }
    return QString();
}

} // namespace fuzz_checks
