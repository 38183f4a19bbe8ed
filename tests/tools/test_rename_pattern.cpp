// New names from tags: substitution, the number rule, forbidden characters, the end trimming
// and the length cut on both platforms' limits.

#include "tools/rename_pattern.h"

#include <QMap>
#include <QtTest>

using Tags = QMap<QString, QString>;
// The alias is needed here because the comma in QMap<QString, QString> would split the macro's
// argument in two. The declaration lets a row carry a whole map of tags.
Q_DECLARE_METATYPE(Tags)

namespace {

// Wraps the map as the lookup function that generate_filename asks for tag values. A key not in
// the map gives an empty string, so leaving a tag out of a row is the same as an empty tag. The
// limit is a parameter, not taken from the running system, so both limits can be tested anywhere.
QString generate(const Tags& tags, const QString& extension, const QString& pattern,
                 bool zero_pad = true, NameLimit limit = NameLimit::Utf8Bytes) {
    return generate_filename([&](const QString& key) { return tags.value(key); }, extension,
                             pattern, zero_pad, limit);
}

int utf8_bytes(const QString& s) {
    return s.toUtf8().size();
}

} // namespace

class TestRenamePattern : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presets() {
        const auto& p = PRESET_PATTERNS();
        // The count is checked first because p[4] below relies on it. Only the first and last
        // entries are pinned, by position.
        QCOMPARE(int(p.size()), 5);
        QCOMPARE(p[0].pattern, QString("{track} {title}"));
        QCOMPARE(p[0].label, QString("Track# Title"));
        QCOMPARE(p[4].pattern, QString("{albumartist} - {album} - {track} - {title}"));
        QCOMPARE(p[4].label, QString("AlbumArtist - Album - Track# - Title"));
    }

    // The rule takes the part before the slash, trims it, and pads it to two digits if asked. When
    // that part is not made of digits alone, the stored text comes back whole.
    void number_rule_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("zero_pad");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << "3" << true << "03";
        QTest::newRow("total dropped, padded") << "3/12" << true << "03";
        QTest::newRow("two digits stay") << "12" << true << "12";
        QTest::newRow("three digits stay") << "123" << true << "123";
        QTest::newRow("unpadded keeps number") << "3/12" << false << "3";
        // Switching padding off adds no zero, but it does not strip one that is already stored.
        QTest::newRow("unpadded keeps zeros") << "03" << false << "03";
        // The part before the slash is " 7 "; trimmed it is "7", then padded to "07".
        QTest::newRow("spaces around") << " 7 / 9" << true << "07";
        QTest::newRow("letters stay whole") << "A1" << true << "A1";
        // Nothing stands before the slash, so there is no number to use and the total is not
        // dropped either.
        QTest::newRow("empty number stays whole") << "/12" << true << "/12";
        QTest::newRow("sign is not a digit") << "-1" << true << "-1";
    }
    void number_rule() {
        QFETCH(QString, stored);
        QFETCH(bool, zero_pad);
        QFETCH(QString, expected);
        // The leading :: is required: inside the class the plain name means this test slot, which
        // hides the free function.
        QCOMPARE(::number_rule(stored, zero_pad), expected);
    }

    void names_data() {
        QTest::addColumn<Tags>("tags");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("zero_pad");
        QTest::addColumn<QString>("expected");
        // There is no album here, which the rows about empty tags depend on.
        const Tags song{{"tracknumber", "3/12"}, {"title", "Song"}, {"artist", "Band"}};
        QTest::newRow("preset") << song << ".mp3"
                                << "{track} - {title}" << true << "03 - Song.mp3";
        QTest::newRow("unpadded") << song << ".mp3"
                                  << "{track} - {title}" << false << "3 - Song.mp3";
        // A placeholder whose tag is empty makes the whole result empty, without even the
        // extension, instead of leaving a gap such as " - Song.mp3".
        QTest::newRow("empty tag used") << song << ".mp3"
                                        << "{album} - {title}" << true << "";
        // The missing album does no harm here, since only tags named in the pattern are looked at.
        QTest::newRow("empty tag unused") << song << ".flac"
                                          << "{artist}" << true << "Band.flac";
        // Unknown names are left as text, and known ones are matched by exact case, so {Track} is
        // not {track}.
        QTest::newRow("other braces stay")
            << song << ".mp3"
            << "{year} {Track} {title}" << true << "{year} {Track} Song.mp3";
        // Nothing but full stops and spaces: the name would be the extension alone.
        for (const char* title : {".", "..", " ", " . "})
            QTest::newRow(qPrintable(QString("title \"%1\"").arg(title)))
                << Tags{{"title", title}} << ".mp3"
                << "{title}" << true << "_.mp3";
        // The joined text "07.." is trimmed as a whole, so the number survives and no "_" is put
        // in.
        QTest::newRow("dots around a number keep the number")
            << Tags{{"tracknumber", "7"}, {"title", ".."}} << ".flac"
            << "{track}{title}" << true << "07.flac";
        QTest::newRow("slash and colon in value") << Tags{{"title", "A/B: C"}} << ".mp3"
                                                  << "{title}" << true << "A_B_ C.mp3";
        QTest::newRow("pattern cannot make a folder")
            << Tags{{"album", "X"}, {"title", "Y"}} << ".mp3"
            << "{album}/{title}" << true << "X_Y.mp3";
        QTest::newRow("all nine forbidden") << Tags{{"title", "\\/:*?\"<>|"}} << ".mp3"
                                            << "{title}" << true << "_________.mp3";
        // The number rule leaves "/12" whole, and the slash is replaced afterwards like any other
        // forbidden character.
        QTest::newRow("track slash only") << Tags{{"tracknumber", "/12"}} << ".mp3"
                                          << "{track}" << true << "_12.mp3";
        QTest::newRow("ends trimmed") << Tags{{"title", " .. Song . "}} << ".mp3"
                                      << "{title}" << true << "Song.mp3";
        // Control characters must be replaced before the ends are trimmed. In the other order the
        // tab could vanish as white space and the name would be "Song.mp3".
        QTest::newRow("tab at end is a control character") << Tags{{"title", "Song\t"}} << ".mp3"
                                                           << "{title}" << true << "Song_.mp3";
        QTest::newRow("escape and line breaks in value")
            << Tags{{"title", "A\x1b[31mB\r\nC"}} << ".mp3"
            << "{title}" << true << "A_[31mB__C.mp3";
        // NUL is added as a QChar because a plain string literal would end at it when converted.
        QTest::newRow("NUL and DEL in value")
            << Tags{{"title", QString("A") + QChar(0) + "B\x7f"}} << ".mp3"
            << "{title}" << true << "A_B_.mp3";
        // The value holds the 32 characters from 0 to 31, so the name needs exactly 32
        // underscores: none is dropped, merged or trimmed.
        QTest::newRow("every C0 control") << Tags{{"title",
                                                   [] {
                                                       QString all;
                                                       for (ushort c = 0; c < 0x20; ++c)
                                                           all += QChar(c);
                                                       return all;
                                                   }()}}
                                          << ".mp3"
                                          << "{title}" << true << QString(32, '_') + ".mp3";
        QTest::newRow("control in the pattern's own text")
            << Tags{{"title", "Song"}, {"artist", "Band"}} << ".mp3"
            << "{artist}\t{title}" << true << "Band_Song.mp3";
        // The characters next to DEL, ~ and U+0080, mark the edges of what is replaced. The
        // leading space goes by trimming, while the no-break space inside stays.
        QTest::newRow("printable neighbours stay") << Tags{{"title", " ~\u0080\u00A0x"}} << ".mp3"
                                                   << "{title}" << true << "~\u0080\u00A0x.mp3";
        QTest::newRow("leading hyphen stays") << Tags{{"title", "-rf"}} << ".mp3"
                                              << "{title}" << true << "-rf.mp3";
        QTest::newRow("only dots") << Tags{{"title", "..."}} << ".mp3"
                                   << "{title}" << true << "_.mp3";
        // Placeholders are filled one after another over the text built so far. {title} brings in
        // "{genre}", and the later genre step then finds and fills it.
        QTest::newRow("later placeholder inside value")
            << Tags{{"title", "Best of {genre}"}, {"genre", "Jazz"}} << ".mp3"
            << "{title}" << true << "Best of Jazz.mp3";
        // The track step has already run when {title} brings in "{track}", so no step is left to
        // fill it.
        QTest::newRow("earlier placeholder inside value stays")
            << Tags{{"title", "No {track}"}, {"tracknumber", "1"}} << ".mp3"
            << "{title}" << true << "No {track}.mp3";
        // {disc} reads discnumber and follows the number rule like the track, "2/2" becoming "02";
        // the date goes in as stored.
        QTest::newRow("disc and date")
            << Tags{{"discnumber", "2/2"}, {"date", "1999"}, {"tracknumber", "1"}} << ".m4a"
            << "{disc}-{track} ({date})" << true << "02-01 (1999).m4a";
    }
    void names() {
        QFETCH(Tags, tags);
        QFETCH(QString, extension);
        QFETCH(QString, pattern);
        QFETCH(bool, zero_pad);
        QFETCH(QString, expected);
        QCOMPARE(generate(tags, extension, pattern, zero_pad), expected);
    }

    // The character count of the name is the limit for plain text; longer texts are cut to
    // 255 minus the extension, and ends cleaned again.
    void length_cut_counts_characters_data() {
        // The kept length is 255 minus the extension with its dot: 255 - 5 = 250 for .flac, 255 -
        // 4 = 251 for the other two.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("kept");
        QTest::newRow("flac") << ".flac" << 250;
        QTest::newRow("mp3") << ".mp3" << 251;
        QTest::newRow("m4a") << ".m4a" << 251;
    }
    void length_cut_counts_characters() {
        QFETCH(QString, extension);
        QFETCH(int, kept);
        const QString title(400, 'a');
        // The letter a is one byte and one UTF-16 unit, so both limits must give the same name.
        for (NameLimit limit : {NameLimit::Utf8Bytes, NameLimit::Utf16Units}) {
            const QString name = generate({{"title", title}}, extension, "{title}", true, limit);
            QCOMPARE(name, QString(kept, 'a') + extension);
        }
        // A cut that ends in spaces and full stops loses them.
        const QString ragged = QString(kept - 3, 'b') + " . xyz";
        // For .mp3 the title is 248 letters plus 6 characters, 254 in all. The cut to 251 leaves "
        // . " at the end, and the second trimming brings it down to 248. Without that trimming the
        // stem would end in a space.
        QCOMPARE(generate({{"title", ragged}}, extension, "{title}"),
                 QString(kept - 3, 'b') + extension);
    }

    // Linux counts bytes: a long Japanese or emoji title is cut further so that the name
    // can really be created, and never inside a character.
    void length_cut_fits_the_platform_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("count");
        // 200 characters of 3 bytes make 600 bytes, far over the byte limit, yet with ".mp3" only
        // 204 UTF-16 units, so the other limit cuts nothing.
        QTest::newRow("japanese") << QString::fromUtf8("曲") << 200;
        QTest::newRow("emoji") << QString::fromUtf8("😀") << 200;
        // One unit is 1 + 2 + 4 + 3 = 10 bytes but 5 UTF-16 units, so the cut has to deal with
        // characters of different widths.
        QTest::newRow("mixed") << QString::fromUtf8("aé😀曲") << 80;
        // 50 * 3 + 4 = 154 bytes fit, which leads to the branch below where the stem equals the
        // title.
        QTest::newRow("short japanese untouched") << QString::fromUtf8("曲") << 50;
    }
    void length_cut_fits_the_platform() {
        QFETCH(QString, unit);
        QFETCH(int, count);
        QString title;
        for (int i = 0; i < count; ++i)
            title += unit;
        const QString ext = ".mp3";
        const QString bytes_name =
            generate({{"title", title}}, ext, "{title}", true, NameLimit::Utf8Bytes);
        QVERIFY(utf8_bytes(bytes_name) <= 255);
        QVERIFY(bytes_name.toUcs4().size() <= 255);
        QVERIFY(bytes_name.endsWith(ext));
        const QString stem = bytes_name.chopped(ext.size());
        // The titles hold nothing that gets replaced or trimmed, so a correct cut is a plain
        // prefix of the title.
        QVERIFY(title.startsWith(stem));
        // A lone surrogate has no UTF-8 form and would come back as a different character.
        QVERIFY(QString::fromUtf8(bytes_name.toUtf8()) == bytes_name); // no broken pair
        // Nothing more was cut than needed: one more character would not fit.
        if (stem.size() < title.size()) {
            // Going through UCS-4 gives the next whole character even if it is a surrogate pair.
            // For the Japanese row 83 characters fit, 249 + 4 = 253 bytes, and one more would make
            // 256.
            const QVector<uint> next = title.mid(stem.size()).toUcs4();
            QVERIFY(utf8_bytes(stem + QString::fromUcs4(&next[0], 1) + ext) > 255);
        } else {
            QCOMPARE(stem, title);
        }

        const QString units_name =
            generate({{"title", title}}, ext, "{title}", true, NameLimit::Utf16Units);
        QVERIFY(units_name.size() <= 255);
        QVERIFY(units_name.toUcs4().size() <= 255);
        // This must come before the next check, which looks at the unit just before the extension
        // and needs the stem to have one.
        QVERIFY(!units_name.chopped(ext.size()).isEmpty());
        // A high surrogate in last place would mean that the cut went through the middle of a
        // pair.
        QVERIFY(!units_name.at(units_name.size() - ext.size() - 1).isHighSurrogate());
        QVERIFY(title.startsWith(units_name.chopped(ext.size())));
    }

    void length_cut_keeps_the_smaller_character_count() {
        // 300 two-byte letters: the byte limit allows 125, fewer than the 251 characters.
        const QString title(300, QChar(0xE9));
        const QString name = generate({{"title", title}}, ".mp3", "{title}");
        // 125 * 2 + 4 = 254 bytes; a 126th letter would make 256.
        QCOMPARE(name, QString(125, QChar(0xE9)) + ".mp3");
        // Windows counts UTF-16 units, so the character count is the tighter limit there.
        QCOMPARE(generate({{"title", title}}, ".mp3", "{title}", true, NameLimit::Utf16Units),
                 QString(251, QChar(0xE9)) + ".mp3");
        // Emoji are two units each on Windows: 125 fit beside ".mp3".
        QString emoji;
        for (int i = 0; i < 200; ++i)
            emoji += QString::fromUtf8("😀");
        const QString win =
            generate({{"title", emoji}}, ".mp3", "{title}", true, NameLimit::Utf16Units);
        // 251 units are left beside the extension, an odd number. The cut stops at 250 so as not
        // to keep half an emoji, which gives 254 in all.
        QCOMPARE(win.size(), 125 * 2 + 4);
    }
};

// Runs the slots without creating an application object, which these pure text functions do not
// need.
QTEST_APPLESS_MAIN(TestRenamePattern)
#include "test_rename_pattern.moc"
