// Tags out of file names: the matcher's pieces, lazy and greedy groups, white-space runs,
// anchoring, the number treatment and patterns that must not hang.

#include "tools/filename_pattern.h"

#include <QtTest>

Q_DECLARE_METATYPE(ValueMap)

namespace {

// Joins the values in their order, as in "track=01|title=Song", so that a table column can hold
// the expected result as plain text. "no match" keeps a failed match apart from a match with empty
// values.
QString show(const std::optional<ValueMap>& values) {
    if (!values)
        return "no match";
    QStringList parts;
    for (const auto& [name, value] : *values)
        parts << name + "=" + value;
    return parts.join('|');
}

} // namespace

// Covers the way from a pattern such as "{track} - {title}" to tag values: translating literal
// text into a regular expression, matching a file name without its extension, adjusting the
// numbers and deriving headings and tag keys. The matching tests go through show(), which compares
// names, values and order at once.
class TestFilenamePattern : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last text group greedy") << "{track} - {title}"
                                                << "01 - Song - Live"
                                                << "track=01|title=Song - Live";
        // {artist} is not last, so it stops at the first " - " that lets the rest match; a greedy
        // group would give A - B and C.
        QTest::newRow("earlier text groups lazy") << "{artist} - {title}"
                                                  << "A - B - C"
                                                  << "artist=A|title=B - C";
        // One blank in the pattern stands for one or more white-space characters; the next rows do
        // the same with a tab, an ideographic space and no-break spaces.
        QTest::newRow("space run") << "{track} {title}"
                                   << "01   Song"
                                   << "track=01|title=Song";
        QTest::newRow("tab") << "{track} {title}"
                             << "01\tSong"
                             << "track=01|title=Song";
        QTest::newRow("ideographic space") << "{track} {title}" << QString::fromUtf8("01\u3000曲")
                                           << QString::fromUtf8("track=01|title=曲");
        QTest::newRow("no-break space")
            << "{track} - {title}" << QString::fromUtf8("01\u00a0-\u00a0Song")
            << "track=01|title=Song";
        QTest::newRow("space needs white space") << "{track} {title}"
                                                 << "01Song"
                                                 << "no match";
        // The pattern has no blank, so {title} captures " Intro" and the leading blank is trimmed
        // from the value.
        QTest::newRow("digits greedy") << "{track}{title}"
                                       << "0123 Intro"
                                       << "track=0123|title=Intro";
        // {track} first takes 0123, then gives back one digit, because {title} needs at least one
        // character.
        QTest::newRow("digits give way") << "{track}{title}"
                                         << "0123"
                                         << "track=012|title=3";
        // {string} starts empty and grows until the rest fits. After "CD" the 1 could be a track,
        // but no " - " follows it, so the wildcard grows to "CD1 " and {track} takes 03.
        QTest::newRow("wildcard lazy") << "{string}{track} - {title}"
                                       << "CD1 03 - Song"
                                       << "track=03|title=Song";
        // {string} takes part in the match but leaves no entry in the result.
        QTest::newRow("wildcard greedy at end") << "{track} {string}"
                                                << "01 x y"
                                                << "track=01";
        QTest::newRow("wildcard may be empty") << "{string}{track}"
                                               << "7"
                                               << "track=7";
        QTest::newRow("literal case-sensitive") << "{title} (Live)"
                                                << "Song (Live)"
                                                << "title=Song";
        QTest::newRow("literal case differs") << "{title} (Live)"
                                              << "Song (live)"
                                              << "no match";
        QTest::newRow("full stop is literal") << "{track}.{title}"
                                              << "01x Song"
                                              << "no match";
        QTest::newRow("full stop matches itself") << "{track}.{title}"
                                                  << "01. Song"
                                                  << "track=01|title=Song";
        QTest::newRow("anchored at start") << "{track} - {title}"
                                           << "x01 - Song"
                                           << "no match";
        QTest::newRow("anchored at end") << "{title} (Live)"
                                         << "Song (Live) 2"
                                         << "no match";
        // A group holding only a blank does match; trimming empties the value and the name stays
        // in the result.
        QTest::newRow("only white space captured") << "{artist}-{title}"
                                                   << "A- "
                                                   << "artist=A|title=";
        QTest::newRow("white space group is empty") << "{artist}x{title}"
                                                    << " x Song"
                                                    << "artist=|title=Song";
        // The groups capture a, b and c. The second title overwrites the value a but keeps its
        // place ahead of artist.
        QTest::newRow("later occurrence wins, first place kept") << "{title} {artist} {title}"
                                                                 << "a b c"
                                                                 << "title=c|artist=b";
        // The limit to digits belongs to the lower-case name, so {Track} accepts A1.
        QTest::newRow("capitalised names are text") << "{Track} - {Title}"
                                                    << "A1 - Song"
                                                    << "Track=A1|Title=Song";
        QTest::newRow("unicode digits") << "{track} {title}" << QString::fromUtf8("٠٣ Song")
                                        << QString::fromUtf8("track=٠٣|title=Song");
        // A text group cannot cross a line break, and the match must reach the end of the stem, so
        // "01 Song" alone is not accepted.
        QTest::newRow("text group ends before newline") << "{track} {title}"
                                                        << "01 Song\nMore"
                                                        << "no match";
        QTest::newRow("regex metacharacters are literal") << "{artist} .*+?()[]{}|\\^$ {title}"
                                                          << "A .*+?()[]{}|\\^$ B"
                                                          << "artist=A|title=B";
        QTest::newRow("metacharacters do not act") << "{artist} .*+?()[]{}|\\^$ {title}"
                                                   << "A xxxxxxx B"
                                                   << "no match";
        QTest::newRow("braces without a name are literal") << "{track} {} {title}"
                                                           << "01 {} Song"
                                                           << "track=01|title=Song";
        QTest::newRow("emoji literal") << QString::fromUtf8("{track}😀{title}")
                                       << QString::fromUtf8("01😀Song") << "track=01|title=Song";
        QTest::newRow("closing name is a number") << "{title} {track}"
                                                  << "A B 12"
                                                  << "title=A B|track=12";
        QTest::newRow("preset four") << "{albumartist} - {album} - {track} - {title}"
                                     << "X - Y - 07 - Z - W"
                                     << "albumartist=X|album=Y|track=07|title=Z - W";
    }
    void matches() {
        QFETCH(QString, pattern);
        QFETCH(QString, stem);
        QFETCH(QString, expected);
        QCOMPARE(show(pattern_match(stem, pattern)), expected);
    }

    void unusable_patterns() {
        for (const QString& p : {QString(), QString("no placeholder"), QString("{string}"),
                                 QString("{string} - {string}")}) {
            // Nothing in these patterns would yield a value, as {string} is merely skipped over.
            // Matching with one has to fail instead of returning an empty success.
            const FilenamePattern compiled = compile_filename_pattern(p);
            QVERIFY2(!compiled.usable(), qPrintable(p));
            QVERIFY(!pattern_match("anything", compiled));
        }
    }

    void literal_pieces_data() {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("regex");
        QTest::newRow("letters and digits") << "ab_9"
                                            << "ab_9";
        QTest::newRow("run of blanks") << "a \t b"
                                       << "a\\s+b";
        // Special characters are written by their code point in hex, 2e for the full stop and 28
        // for the bracket, so they have no meaning to the regex engine.
        QTest::newRow("special") << ".("
                                 << "\\x{2e}\\x{28}";
        // 😀 is two UTF-16 units, D83D DE00, but must become one escape for the whole code point.
        QTest::newRow("astral") << QString::fromUtf8("😀") << "\\x{1f600}";
    }
    void literal_pieces() {
        QFETCH(QString, literal);
        QFETCH(QString, regex);
        QCOMPARE(_literal_to_regex(literal), regex);
    }

    // Patterns that make a backtracking matcher try an enormous number of splits give up
    // and count as no match, instead of holding the window.
    void costly_patterns_give_up() {
        const QString pattern = "{a}{b}{c}{d}{e}{f}{g}{h}{i}{j}x";
        // There is no x in the stem, so no split of the 250 letters among the ten groups can
        // succeed. The answer is the same with or without a limit; what is at stake is the time
        // taken to give it.
        const QString stem(250, 'a');
        QVERIFY(!pattern_match(stem, pattern));
        const QString spaced = "{a} {b} {c} {d} {e} {f} {g} {h} x";
        QString words;
        for (int i = 0; i < 120; ++i)
            words += "w ";
        QVERIFY(!pattern_match(words, spaced));
        // The same kind of pattern still matches where a match is easy to find.
        QCOMPARE(show(pattern_match("a b c d e f g h x", spaced)),
                 QString("a=a|b=b|c=c|d=d|e=e|f=f|g=g|h=h"));
    }

    void number_treatment_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("zero_pad");
        QTest::addColumn<QString>("expected");
        // Padding fills up to two digits and shortens nothing: 1 becomes 01, 007 stays.
        QTest::newRow("pad one") << "1" << true << "01";
        QTest::newRow("three stay") << "007" << true << "007";
        QTest::newRow("unpad") << "01" << false << "1";
        QTest::newRow("unpad many") << "007" << false << "7";
        // Removing zeros stops short of the last digit, so 00 gives 0 and not an empty value.
        QTest::newRow("zeros") << "00" << false << "0";
        QTest::newRow("empty stays") << "" << true << "";
        // Without padding, the Arabic digits come back as ASCII: ٠٣ gives 3.
        QTest::newRow("unicode digit, plain") << QString::fromUtf8("٠٣") << false << "3";
    }
    void number_treatment() {
        QFETCH(QString, value);
        QFETCH(bool, zero_pad);
        QFETCH(QString, expected);
        // ValueMap keeps the order of its pairs, so positions 0 to 2 below are track, disc and
        // title.
        ValueMap values{{"track", value}, {"disc", value}, {"title", value}};
        apply_number_treatment(values, zero_pad);
        QCOMPARE(values[0].second, expected);
        QCOMPARE(values[1].second, expected);
        QCOMPARE(values[2].second, value); // text placeholders keep their value
    }

    void headings_keys_and_stems() {
        QCOMPARE(placeholder_heading("track"), QString("Track#"));
        QCOMPARE(placeholder_heading("disc"), QString("Disc#"));
        QCOMPARE(placeholder_heading("albumartist"), QString("Albumartist"));
        // The headings with # belong to the exact lower-case names, so Track gets none.
        QCOMPARE(placeholder_heading("Track"), QString("Track"));
        // A letter is capitalised at the start and also after _ or a digit.
        QCOMPARE(placeholder_heading("my_tag2x"), QString("My_Tag2X"));
        QCOMPARE(placeholder_tag_key("track"), QString("tracknumber"));
        QCOMPARE(placeholder_tag_key("disc"), QString("discnumber"));
        QCOMPARE(placeholder_tag_key("Title"), QString("Title"));
        QCOMPARE(name_without_extension("01 - Song.mp3"), QString("01 - Song"));
        QCOMPARE(name_without_extension("a.b.flac"), QString("a.b"));
        // Full stops at the start do not begin an extension; cutting there would leave an empty
        // name, or a single full stop for "..mp3".
        QCOMPARE(name_without_extension(".mp3"), QString(".mp3"));
        QCOMPARE(name_without_extension("..mp3"), QString("..mp3"));
        QCOMPARE(name_without_extension("noext"), QString("noext"));
        // One non-empty value is enough; a name with an empty value does not count.
        QVERIFY(has_value({{"a", ""}, {"b", "x"}}));
        QVERIFY(!has_value({{"a", ""}}));
    }
};

// Runs without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestFilenamePattern)
#include "test_filename_pattern.moc"
