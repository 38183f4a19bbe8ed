// web_parse: how long the page parsers take on hostile pages (megabytes of text, thousands
// of unclosed tags, JSON-LD nested thousands deep, a title of a million characters) and on a
// real-size article. Each page goes through both parsers: as a Wikipedia address and as a
// shop page.

#include "bench.h"

#include "web/web_parse_json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

namespace {

QString repeat(const QString& piece, int times) {
    return piece.repeated(times);
}

QString article_piece() {
    return QStringLiteral(
        "<table class=\"tracklist\"><caption>Side %1</caption><tbody><tr><th "
        "class=\"tracklist-number-header\" scope=\"col\">No.</th><th scope=\"col\">Title</th><th "
        "scope=\"col\">Writer(s)</th><th class=\"tracklist-length-header\" "
        "scope=\"col\">Length</th></tr>"
        "<tr><th scope=\"row\">1.</th><td>\"Low Tide\" (demo)</td><td>Mara Quell</td><td>3:29</td>"
        "</tr><tr><th scope=\"row\">2.</th><td>\"Rope &amp; Anchor\"</td><td>Ben "
        "Oyelaran</td><td>4:02</td></tr></tbody></table>\n"
        "<p>The <a href=\"/wiki/X\">second</a> studio album by English folk rock band the "
        "Lanterns, released on 12 March 1999 by Saltmarsh Records.<sup>[3]</sup> It was "
        "recorded in a boathouse &amp; chapel over six weeks in 1998.</p>\n"
        "<h3>Notes</h3><ul><li>Mara Quell – vocals</li><li>Ben Oyelaran – bass</li></ul>\n");
}

// The infobox stands once at the top, then 400 pieces of two tracks each give 800 track rows.
QString real_size_article() {
    return QStringLiteral("<html><head><title>Harbour Lights (album) - Wikipedia</title></head>"
                          "<body><table class=\"infobox vevent\"><tr><td>Studio album by the "
                          "Lanterns</td></tr><tr><th>Released</th><td>1999</td></tr></table>") +
           repeat(article_piece(), 400) + QStringLiteral("</body></html>");
}

QString several_mb_page() {
    // The piece has about 225 characters, so 40,000 copies make nine million, with an og:title in
    // each copy.
    const QString piece = QStringLiteral(
        "<div class=\"row\"><p>Lorem ipsum 12. dolor is sit's amet album by x, 2019/01/02 "
        "<a href=\"#\">link</a> &amp; &#x263A; &notit;</p><ol><li>1. One</li><li>2. Two</li>"
        "</ol><meta property=\"og:title\" content=\"T\">\n3. Line three\n</div>\n");
    return QStringLiteral("<html><head><title>Big</title></head><body>") + repeat(piece, 40000) +
           QStringLiteral("</body></html>");
}

// The body stays open too, so a search for the missing end tag runs to the end of the page.
// Started afresh at every copy, such searches grow with the square of `times`: twice the copies,
// four times the work.
QString unclosed(const QString& tag, int times) {
    return QStringLiteral("<html><head><title>T</title></head><body>") +
           repeat(tag + QStringLiteral(" 1. x\n"), times);
}

// Rows and td cells have no end tag here, so where one ends shows only in the next opening tag or
// the table's end.
QString unclosed_rows() {
    return QStringLiteral("<table class=\"tracklist\"><caption>Side one</caption>") +
           repeat(QStringLiteral("<tr><th scope=\"row\">1.</th><td>\"x\"<td>y"), 20000) +
           QStringLiteral("</table>");
}

// The reverse of unclosed_rows: each row is closed, but no th or td inside it is.
QString unclosed_cells() {
    return QStringLiteral("<table class=\"tracklist\"><caption>Side one</caption>") +
           repeat(QStringLiteral("<tr><th scope=\"row\">1.<td>\"x\"<td>y</tr>\n"), 20000) +
           QStringLiteral("</table>");
}

// Every level is closed again, so depth is the only strain. At a depth of 2 the arrays would give
// [[]] and the objects {"@type":"MusicAlbum","a":{"@type":"MusicAlbum","a":1}}.
QString deep_json_ld(bool arrays) {
    const int depth = 100000;
    QString json;
    if (arrays)
        json = repeat(QStringLiteral("["), depth) + repeat(QStringLiteral("]"), depth);
    else
        json = repeat(QStringLiteral("{\"@type\":\"MusicAlbum\",\"a\":"), depth) +
               QStringLiteral("1") + repeat(QStringLiteral("}"), depth);
    return QStringLiteral("<html><head><script type=\"application/ld+json\">") + json +
           QStringLiteral("</script></head><body></body></html>");
}

QString long_title() {
    // Each 25-character piece opens two brackets and closes one, so with the last bracket the
    // title has 1,000,001 characters and 39,999 brackets still open.
    const QString title =
        repeat(QStringLiteral("a (album - Wikipedia (x) "), 40000) + QStringLiteral(")");
    // The site name B comes back in all 60,000 pieces of the og:title, and the paragraphs hold no
    // full stop that would end a sentence early.
    return QStringLiteral("<html><head><title>") + title +
           QStringLiteral("</title><meta property=\"og:title\" content=\"") +
           repeat(QStringLiteral("A | B [ c - shop "), 60000) +
           QStringLiteral("\"><meta property=\"og:site_name\" content=\"B\"></head><body>") +
           QStringLiteral("<p>『x』は日本の") +
           repeat(QStringLiteral("バンドabc、・def、ユニット is "), 60000) +
           QStringLiteral("アルバム</p><p>") +
           repeat(QStringLiteral("is x's は・が、バンドのアルバム album by "), 30000) +
           QStringLiteral("</p></body></html>");
}

// Times one parse; the page name carries the parser that the address and source chose.
void time_parse(const QString& name, const QString& source, const QString& address) {
    QString error;
    const qint64 start = bench::now_ns();
    const QJsonObject out = web_parse_to_json(source, address, &error);
    const double seconds = bench::seconds_since(start);
    // An empty object counts as a failed parse: it still gives a timing line, with "error" in
    // place of the parser and the message left out.
    const QString parser = out.isEmpty() ? QStringLiteral("error") : out.value("parser").toString();
    // The size is taken after the clock has stopped, so the UTF-8 conversion is not timed. A
    // Japanese letter counts as three bytes here, where QString's own size counts one.
    bench::print_bench({{"scenario", "web_parse"},
                        {"page", name + QLatin1Char('/') + parser},
                        {"bytes", double(source.toUtf8().size())},
                        {"seconds", seconds}});
}

void run_page(const QString& name, const QString& source) {
    time_parse(name, source, QStringLiteral("https://en.wikipedia.org/wiki/X"));
    time_parse(name, source, QStringLiteral("https://shop.example/x"));
}

int web_parse(const QStringList& args) {
    if (!args.isEmpty()) {
        // Files given as arguments replace the built-in pages. The first unreadable one ends the
        // run with 1, after the lines of the files before it are printed.
        for (const QString& path : args) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "cannot read " << path << "\n";
                return 1;
            }
            // A saved page goes where the download would send it without an address.
            time_parse(QFileInfo(path).fileName(), QString::fromUtf8(file.readAll()), QString());
        }
        return 0;
    }
    // Each page is built before time_parse starts its clock and freed at the end of its own
    // statement, so building is not timed.
    run_page(QStringLiteral("real_size_article"), real_size_article());
    run_page(QStringLiteral("several_mb"), several_mb_page());
    run_page(QStringLiteral("unclosed_tables"),
             unclosed(QStringLiteral("<table class=\"tracklist infobox\">"), 20000));
    run_page(QStringLiteral("unclosed_tr"), unclosed(QStringLiteral("<tr>"), 50000));
    run_page(QStringLiteral("unclosed_td"), unclosed(QStringLiteral("<td>"), 50000));
    // No closing > follows the body tag in this page, so even the opening tags never end.
    run_page(
        QStringLiteral("unclosed_open_tags"),
        unclosed(QStringLiteral("<table <tr <td <meta property=\"og:x\" <h2 <p <ol <li"), 20000));
    run_page(QStringLiteral("unclosed_rows_in_table"), unclosed_rows());
    run_page(QStringLiteral("unclosed_cells_in_rows"), unclosed_cells());
    run_page(QStringLiteral("deep_json_ld_arrays"), deep_json_ld(true));
    run_page(QStringLiteral("deep_json_ld_objects"), deep_json_ld(false));
    run_page(QStringLiteral("million_char_title"), long_title());
    return 0;
}

// Constructed before main runs, this puts the scenario in the registry where main looks up its
// first argument.
const bench::Register reg(QStringLiteral("web_parse"), QStringLiteral("[FILE...]"), web_parse);

} // namespace
