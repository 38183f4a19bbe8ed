/*
 * Pins down the text matching of replace_text row by row, then the list of changes that
 * collect_text_changes builds on top of it. A row travels from a table function through QFETCH
 * into one replace_text call, and the result is compared exactly, so stray spaces and leftover
 * halves of characters count as failures. The later rows deal with ignoring letter case where
 * lowering a character changes its length or its UTF-16 units. The last test passes replace_text
 * as the transform, joining the two functions.
 */
#include "tools/find_replace.h"
#include "tools/text_changes.h"

#include <QtTest>

namespace {
// Reads up to the terminating zero, so the UTF-16 literals in the rows must not contain U+0000.
QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}
} // namespace

class TestFindReplace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this table before the slot of the same name without "_data". The values
    // streamed into a row must follow the column order, and the QFETCH names must match the column
    // names.
    void replaces_plain_text_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("case_sensitive");
        QTest::addColumn<QString>("expected");

        QTest::newRow("any case") << "The Theme"
                                  << "the"
                                  << "X" << false << "X Xme";
        QTest::newRow("exact case leaves it") << "The Theme"
                                              << "the"
                                              << "X" << true << "The Theme";
        QTest::newRow("exact case finds its own") << "the Theme"
                                                  << "the"
                                                  << "X" << true << "X Theme";
        // The search goes on after the end of a match: "aa" is taken at 0, the next look starts at
        // 2, and the single "a" left there is copied.
        QTest::newRow("left to right, no overlap") << "aaa"
                                                   << "aa"
                                                   << "X" << true << "Xa";
        // The unmatched last letter keeps its own case; the lowered form serves for comparing, not
        // for output.
        QTest::newRow("no overlap, any case") << "AaA"
                                              << "aa"
                                              << "X" << false << "XA";
        QTest::newRow("every occurrence") << "a-a-a"
                                          << "a"
                                          << "b" << true << "b-b-b";
        QTest::newRow("empty replacement deletes") << "Live (Live)"
                                                   << " (Live)"
                                                   << "" << false << "Live";
        QTest::newRow("all of it deleted") << "abc"
                                           << "ABC"
                                           << "" << false << "";
        QTest::newRow("parentheses are plain") << "Song (Live)"
                                               << "(Live)"
                                               << "[Live]" << true << "Song [Live]";
        QTest::newRow("dot is plain") << "a.b axb"
                                      << "a.b"
                                      << "c" << false << "c axb";
        // The find text must match as one literal run. Read as a regular expression, its anchors
        // and brackets would mean something else and the run would not be found.
        QTest::newRow("regex characters are plain") << "1+1=2 ^$ [x] \\d"
                                                    << "^$ [x] \\d"
                                                    << "ok" << true << "1+1=2 ok";
        // The replacement is two characters, a backslash and a 1, and both must arrive in the
        // result.
        QTest::newRow("group reference stays literal") << "abc"
                                                       << "b"
                                                       << "\\1" << false << "a\\1c";
        QTest::newRow("dollar reference stays literal") << "abc"
                                                        << "b"
                                                        << "$1$&" << true << "a$1$&c";
        QTest::newRow("spaces only") << "a  b c"
                                     << "  "
                                     << "_" << true << "a_b c";
        QTest::newRow("spaces around are kept") << "a b"
                                                << " b"
                                                << " B " << true << "a B ";
        QTest::newRow("not found") << "abc"
                                   << "x"
                                   << "y" << false << "abc";
        // An empty text could be said to match at each position, so it needs its own rule: the
        // value comes back unchanged.
        QTest::newRow("empty find does nothing") << "abc"
                                                 << ""
                                                 << "y" << false << "abc";
        QTest::newRow("empty value") << ""
                                     << "a"
                                     << "y" << false << "";
        // Only the LF is searched for, so the CR of the CR LF pair stays in front of the inserted
        // " / ".
        QTest::newRow("line breaks in the value") << "one\ntwo\r\nthree"
                                                  << "\n"
                                                  << " / " << true << "one / two\r / three";
        // Inserted text is not searched again. Otherwise the "a" in each new "aa" would match once
        // more and the replacing would not end.
        QTest::newRow("replacement holds the find text") << "ab"
                                                         << "a"
                                                         << "aa" << false << "aab";
        QTest::newRow("longer than the value") << "ab"
                                               << "abc"
                                               << "x" << false << "ab";

        // Letter case beyond ASCII, by the lower-case form of each character.
        QTest::newRow("accented letters")
            << u(u"CAFÉ café") << u(u"é") << "e" << false << "CAFe cafe";
        QTest::newRow("Greek") << u(u"ΑΒΓ αβγ") << u(u"αβγ") << "x" << false << "x x";
        // The lower-case form of ß is ß itself. Full case folding would turn it into "ss" and
        // wrongly change the second word too.
        QTest::newRow("sharp s is not SS") << u(u"STRASSE Straße") << "ss"
                                           << "s" << false << u(u"STRAsE Straße");
        // Capital Σ lowers to σ wherever it stands, so the one ending the first word matches. The
        // ς ending the second word is already lower case and differs from σ.
        QTest::newRow("final sigma is its own letter")
            << u(u"ΟΔΟΣ οδος") << u(u"σ") << "x" << false << u(u"ΟΔΟx οδος");
        QTest::newRow("final form does not match sigma")
            << u(u"ΟΔΟΣ") << u(u"ς") << "x" << false << u(u"ΟΔΟΣ");
        // U+0130 lowers to two characters: what follows it must still be found where it is.
        QTest::newRow("dotted capital I, text after it") << u(u"İstanbul Bar") << "bar"
                                                         << "Pub" << false << u(u"İstanbul Pub");
        // Each İ lowers to i plus U+0307, so "ab" sits at 3 in the value but at 5 in the lowered
        // text. Using the lowered position on the value would cut two units too late.
        QTest::newRow("dotted capital I twice, then the match") << u(u"İİ-ab-İ") << "AB"
                                                                << "x" << false << u(u"İİ-x-İ");
        // Three units of find text cover two of the value: i and U+0307 together stand for İ, then
        // z for z.
        QTest::newRow("dotted capital I by its lower-case form")
            << u(u"İzmir") << u(u"i\u0307z") << "Iz" << false << "Izmir";
        // The lowered value starts i, U+0307, z, so "iz" is not a continuous run in it.
        QTest::newRow("half of a lowered letter is no match") << u(u"İzmir") << "iz"
                                                              << "x" << false << u(u"İzmir");
        // The i that begins the lowered İ does match by itself, but the match would end inside a
        // letter of the value and must be refused. Only the second letter is replaced.
        QTest::newRow("plain i is not the dotted capital") << u(u"İi") << "i"
                                                           << "x" << false << u(u"İx");
        QTest::newRow("case sensitive dotted capital")
            << u(u"İİ") << u(u"İ") << "I" << true << "II";
        // U+1D400 takes two UTF-16 units; both have to go for a single "-".
        QTest::newRow("character outside the BMP")
            << u(u"a\U0001D400b\U0001D400") << u(u"\U0001D400") << "-" << false << "a-b-";
        // U+10400 lowers to U+10428 only as a whole character. Lowering its two surrogates one by
        // one would leave them unchanged and miss the match.
        QTest::newRow("Deseret capital by its small letter")
            << u(u"\U00010400x") << u(u"\U00010428") << "y" << false << "yx";
    }
    void replaces_plain_text() {
        QFETCH(QString, value);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, case_sensitive);
        QFETCH(QString, expected);
        QCOMPARE(replace_text(value, find, replacement, case_sensitive), expected);
    }

    // Each call makes 100000 replacements in 200000 characters, one shrinking the text and one
    // doubling it. Only the results are checked, no time is measured.
    void very_long_values() {
        const QString value = QString("ab").repeated(100000);
        QCOMPARE(replace_text(value, "B", "", false), QString("a").repeated(100000));
        QCOMPARE(replace_text(value, "ab", "abab", true), QString("ab").repeated(200000));
    }

    // Rows come per file, then per target tag; empty and unchanged values give none.
    void changes_in_file_then_tag_order() {
        // The lists have different lengths on purpose: the second file lacks the last tag and the
        // third has no tags.
        const QVector<QStringList> values = {{"the a", "", "The b"}, {"x", "the"}, {}};
        // QStringList::value gives an empty string past the end, which makes a missing tag look
        // like an empty one. The file index has no such fallback and must stay below 3.
        const auto value_of = [&](int file, int tag) { return values[file].value(tag); };
        const auto transform = [](const QString& v) { return replace_text(v, "the", "A", false); };
        const std::vector<TextChange> changes = collect_text_changes(3, 3, value_of, transform);
        // A failed QCOMPARE leaves the function, so the indexing below is reached only with three
        // entries. They come from (0,0), (0,2) and (1,1); "x" at (1,0) is not changed by the
        // transform and gives no entry.
        QCOMPARE(int(changes.size()), 3);
        QCOMPARE(changes[0].file, 0);
        QCOMPARE(changes[0].tag, 0);
        QCOMPARE(changes[0].after, QString("A a"));
        QCOMPARE(changes[1].file, 0);
        QCOMPARE(changes[1].tag, 2);
        QCOMPARE(changes[1].before, QString("The b"));
        QCOMPARE(changes[2].file, 1);
        QCOMPARE(changes[2].tag, 1);
        QVERIFY(collect_text_changes(3, 0, value_of, transform).empty());
    }
};

QTEST_APPLESS_MAIN(TestFindReplace)
#include "test_find_replace.moc"
