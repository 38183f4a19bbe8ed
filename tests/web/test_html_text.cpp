/*
 * Checks the helpers that turn page HTML into plain text, and the choice of parser for a page,
 * against small inputs with exact expected output. Qt Test calls a function ending in _data first,
 * then runs its namesake once per row, and the namesake reads the row's columns by name. Rows
 * share no state, so one can be added without touching the others. The page reduction has one
 * fixed page instead of a table, because it pins how element removal, line breaks, tag removal and
 * decoding combine.
 */
#include "web/html_text.h"
#include "web/page_choice.h"

#include <QtTest>

using namespace web;

class TestHtmlText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodes_references_data();
    void decodes_references();
    void removes_tags_data();
    void removes_tags();
    void reduces_page_to_text();
    void removes_reference_marks_data();
    void removes_reference_marks();
    void chooses_parser_data();
    void chooses_parser();
};

void TestHtmlText::decodes_references_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("named") << "Rock &amp; Roll &lt;3 &copy;"
                           << QString::fromUtf8("Rock & Roll <3 ©");
    QTest::newRow("legacy without semicolon")
        << "caf&eacute au lait" << QString::fromUtf8("café au lait");
    // Without a semicolon the longest known name wins: "notit" matches only "not", and the rest,
    // "it;", stays as text.
    QTest::newRow("longest legacy prefix") << "&notit; &ampfoo" << QString::fromUtf8("¬it; &foo");
    QTest::newRow("modern name needs semicolon")
        << "&hellip &hellip;" << QString::fromUtf8("&hellip …");
    QTest::newRow("two code points") << "&NotEqualTilde;" << QString::fromUtf8("\u2242\u0338");
    QTest::newRow("astral") << "&Afr; &#x1D504; &#128512;" << QString::fromUtf8("𝔄 𝔄 😀");
    QTest::newRow("unknown name") << "&bogus; & &;"
                                  << "&bogus; & &;";
    QTest::newRow("decimal and hex") << "&#65;&#x42;&#X43;&#68"
                                     << "ABCD";
    QTest::newRow("no digits") << "&#; &#x; &#xZ"
                               << "&#; &#x; &#xZ";
    QTest::newRow("zero") << "a&#0;b" << QString::fromUtf8("a\uFFFDb");
    QTest::newRow("surrogate") << "&#xD800;" << QString::fromUtf8("\uFFFD");
    // The second number has twenty digits and does not fit in 64 bits. A value that wrapped round
    // while being read could land on a valid character instead of U+FFFD.
    QTest::newRow("beyond unicode")
        << "&#x110000;&#99999999999999999999;" << QString::fromUtf8("\uFFFD\uFFFD");
    // HTML reads 128 to 159 as windows-1252 bytes, not as the control characters Unicode has
    // there, so 128 becomes the euro sign. 0x81 in the next row has no such mapping and keeps its
    // value.
    QTest::newRow("windows-1252") << "&#128;&#x93;q&#x94;&#150;" << QString::fromUtf8("€“q”–");
    QTest::newRow("undefined C1 kept") << "&#x81;" << QString(QChar(0x81));
    // Decoded output is not scanned again; a second pass would reduce this to a bare ampersand.
    QTest::newRow("decoded once") << "&amp;amp;"
                                  << "&amp;";
}

void TestHtmlText::decodes_references() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(decode_html(in), out);
}

void TestHtmlText::removes_tags_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("spaced");
    // Four tags give four spaces, two of them side by side between a and b, since runs are not
    // collapsed. The second tag also shows that a tag may contain a line break.
    QTest::newRow("tags") << "<b>a</b><i\nclass=x>b</i>"
                          << "ab"
                          << " a  b ";
    QTest::newRow("empty brackets stay") << "a <> b"
                                         << "a <> b"
                                         << "a <> b";
    QTest::newRow("unclosed") << "a <b c"
                              << "a <b c"
                              << "a <b c";
    // The match begins at the first opening bracket and ends at the nearest closing one, so the
    // second opening bracket goes with it and a single space replaces the whole.
    QTest::newRow("nearest close") << "x<<y>z"
                                   << "xz"
                                   << "x z";
}

void TestHtmlText::removes_tags() {
    QFETCH(QString, in);
    QFETCH(QString, deleted);
    QFETCH(QString, spaced);
    QCOMPARE(remove_tags(in), deleted);
    QCOMPARE(remove_tags(in, QStringLiteral(" ")), spaced);
}

void TestHtmlText::reduces_page_to_text() {
    // The script holds a paragraph that looks like a numbered track, so removing only the tags
    // would leak a false line into the text.
    const QString page = QStringLiteral(
        "<html><head><SCRIPT type=\"text/javascript\">var a = '<p>1. No</p>';</script>"
        "<style>\np{}\n</STYLE></head><body>1. First<br>2. Second<BR />3.&nbsp;Third"
        "<p>Fish &amp; Chips</p></body></html>");
    // The four leading spaces stand for html, head, /head and body, and the three trailing ones
    // for the closing tags. Script and style vanish without leaving a space, and the no-break
    // space survives decoding.
    QCOMPARE(reduce_page_to_text(page),
             QString::fromUtf8("    1. First\n2. Second\n3.\u00A0Third Fish & Chips   "));
}

void TestHtmlText::removes_reference_marks_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QString>("out");
    // White space on both sides goes with the mark, which is why the two words join.
    QTest::newRow("marks") << "Rock [1] pop[23]" << false << "Rockpop";
    QTest::newRow("not a mark") << "Side [A] and [12a]" << false << "Side [A] and [12a]";
    QTest::newRow("note mark") << QString::fromUtf8("曲[注 1] x") << true
                               << QString::fromUtf8("曲x");
    QTest::newRow("note mark off")
        << QString::fromUtf8("曲[注 1]") << false << QString::fromUtf8("曲[注 1]");
}

void TestHtmlText::removes_reference_marks() {
    QFETCH(QString, in);
    QFETCH(bool, notes);
    QFETCH(QString, out);
    QCOMPARE(remove_reference_marks(in, notes), out);
}

void TestHtmlText::chooses_parser_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("wikipedia");
    QTest::newRow("wikipedia address") << "https://ja.wikipedia.org/wiki/X"
                                       << "<p>x</p>" << true;
    QTest::newRow("tracklist class elsewhere") << "https://mirror.example/x"
                                               << "<table class=\"tracklist\">" << true;
    // The class attribute has to be exactly "tracklist"; as one class among several it does not
    // select the Wikipedia parser.
    QTest::newRow("class among others") << ""
                                        << "<table class=\"wikitable tracklist\">" << false;
    QTest::newRow("shop") << "https://shop.example/x"
                          << "<ol><li>a</li></ol>" << false;
}

void TestHtmlText::chooses_parser() {
    QFETCH(QString, address);
    QFETCH(QString, source);
    QFETCH(bool, wikipedia);
    QCOMPARE(choose_parser(address, source) == ParserKind::Wikipedia, wikipedia);
}

QTEST_APPLESS_MAIN(TestHtmlText)
#include "test_html_text.moc"
