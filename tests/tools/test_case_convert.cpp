/*
 * Pins down how text changes case and which text is left as it is. Qt Test calls each private
 * slot, and where a slot of the same name ending in _data exists, runs the test once per row that
 * slot adds. The conversion rows go straight through convert_case, while the slot for wrongly
 * decoded text also ties looks_mis_decoded, repair_encoding and collect_case_changes together,
 * since the three have to agree on the same value. A last test converts twice to prove the first
 * result is stable.
 */
#include "tools/case_convert.h"

#include "tools/encoding_repair.h"

#include <QTextCodec>
#include <QtTest>

namespace {
// Without a length, fromUtf16 reads up to the terminating zero, so a text holding U+0000 would be
// cut there.
QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}
// Text written in `encoding` and read back as Latin-1, as a tagger that ignored the frame's
// declared encoding left it.
QString misread(const char* encoding, const char16_t* text) {
    // Latin-1 gives every byte the code point of the same number, so nothing is lost on the way:
    // "é" written as UTF-8 is C3 A9 and comes back as the two characters U+00C3 U+00A9.
    return QString::fromLatin1(QTextCodec::codecForName(encoding)->fromUnicode(u(text)));
}
} // namespace

// Needed before addColumn and QFETCH can carry the enum, and it has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(CaseMode)

class TestCaseConvert : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void converts_data() {
        QTest::addColumn<CaseMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const CaseMode T = CaseMode::Title, U = CaseMode::Upper, L = CaseMode::Lower;

        QTest::newRow("title: plain words") << T << "the river and the sea"
                                            << "The River And The Sea";
        QTest::newRow("title: capitals") << T << "OPEN ROAD"
                                         << "Open Road";
        QTest::newRow("title: abbreviation") << T << "DJ SET"
                                             << "Dj Set";
        QTest::newRow("title: one apostrophe") << T << "don't stop"
                                               << "Don't Stop";
        // A letter right after an apostrophe stays small when another apostrophe follows inside
        // the same run, yet in the next row the free-standing 'n' gets its capital.
        QTest::newRow("title: two apostrophes") << T << "rock'n'roll"
                                                << "Rock'n'Roll";
        QTest::newRow("title: apostrophes around a word") << T << "rock 'n' roll"
                                                          << "Rock 'N' Roll";
        // Only the ASCII apostrophe joins the parts of a word. The typographic one ends it, so the
        // t after it counts as a new word.
        QTest::newRow("title: typographic apostrophe") << T << u(u"don’t") << u(u"Don’T");
        QTest::newRow("title: apostrophe at the end") << T << "rockin' on"
                                                      << "Rockin' On";
        // Digits end a word as well, so the n after the 2 is raised.
        QTest::newRow("title: digits end a word") << T << "2nd"
                                                  << "2Nd";
        // Title case touches ASCII letters only: ü is neither raised nor counted as part of the
        // word, which makes b the first letter. The é of "café" and the Greek row stay as they are
        // for the same reason.
        QTest::newRow("title: accented letter ends a word") << T << u(u"über") << u(u"üBer");
        QTest::newRow("title: accent inside") << T << u(u"café au lait") << u(u"Café Au Lait");
        QTest::newRow("title: slash") << T << "UP/DOWN"
                                      << "Up/Down";
        QTest::newRow("title: hyphen") << T << "x-ray"
                                       << "X-Ray";
        QTest::newRow("title: Greek untouched") << T << u(u"ΑΒΓ δεζ") << u(u"ΑΒΓ δεζ");
        QTest::newRow("title: line break") << T << "one\ntwo"
                                           << "One\nTwo";
        QTest::newRow("title: empty") << T << ""
                                      << "";

        // Upper case may lengthen the text, here from 6 characters to 7, so a conversion in place,
        // one character for one, would fail this row and the ligature row.
        QTest::newRow("upper: sharp s") << U << u(u"Straße") << "STRASSE";
        QTest::newRow("upper: ligature") << U << u(u"ﬁne") << "FINE";
        QTest::newRow("upper: accents") << U << u(u"éçñ") << u(u"ÉÇÑ");
        QTest::newRow("upper: apostrophe n") << U << u(u"ŉ") << u(u"ʼN");
        // The letter takes two UTF-16 units, so it changes only if the surrogate pair is treated
        // as one character.
        QTest::newRow("upper: outside the BMP") << U << u(u"\U00010428") << u(u"\U00010400");

        QTest::newRow("lower: capitals") << L << "OPEN Road"
                                         << "open road";
        QTest::newRow("lower: dotted capital I") << L << u(u"İ") << u(u"i\u0307");
        // A sigma that ends a word becomes ς and one that starts a word becomes σ, so the result
        // depends on the neighbouring letters.
        QTest::newRow("lower: final sigma") << L << u(u"ΟΔΟΣ ΣΑ") << u(u"οδος σα");
        QTest::newRow("lower: accents") << L << u(u"ÉÇÑ") << u(u"éçñ");
    }
    void converts() {
        QFETCH(CaseMode, mode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(convert_case(text, mode), expected);
    }

    // Text still in the wrong encoding keeps its case, so the encoding repair can still read
    // it; genuine text of every kind is converted.
    void leaves_mis_decoded_text_alone_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("Shift_JIS read as Latin-1") << misread("Shift_JIS", u"ハロウィン") << true;
        QTest::newRow("Shift_JIS with ASCII words")
            << misread("Shift_JIS", u"best of 夜空の向こう") << true;
        QTest::newRow("UTF-8 read as Latin-1") << misread("UTF-8", u"été à paris") << true;
        QTest::newRow("GBK read as Latin-1") << misread("GBK", u"我的歌 live") << true;
        QTest::newRow("plain ASCII") << QString("the river") << false;
        QTest::newRow("genuine German") << u(u"größe straße") << false;
        QTest::newRow("genuine French") << u(u"été à paris") << false;
        QTest::newRow("genuine Japanese with ASCII") << u(u"best of 夜空の向こう") << false;
    }
    void leaves_mis_decoded_text_alone() {
        QFETCH(QString, value);
        QFETCH(bool, skipped);
        QCOMPARE(looks_mis_decoded(value), skipped);
        // The detector must say yes exactly when the repair would change the value; otherwise text
        // could be skipped with no repair to offer, or converted while still repairable.
        QCOMPARE(looks_mis_decoded(value), repair_encoding(value) != value);
        // Two files, the value in the second tag of the second: every mode skips it alike,
        // and values beside it are still converted.
        const QStringList values{"oNe", "tWo", "thRee", value};
        for (CaseMode mode : {CaseMode::Title, CaseMode::Upper, CaseMode::Lower}) {
            // The callback lays four values out as two files of two tags, so file 1, tag 1 reads
            // values[3], the value under test.
            const std::vector<TextChange> changes = collect_case_changes(
                2, 2, [&](int file, int tag) { return values[file * 2 + tag]; }, mode);
            // The three fixed words are mixed so that each mode changes them all; "thRee" becomes
            // "Three", "THREE" or "three".
            QVERIFY(changes.size() >= 3);
            for (size_t i = 0; i + 1 < changes.size(); ++i)
                QVERIFY(changes[i].skipped.isEmpty());
            const TextChange& last = changes.back();
            // "the river" in lower case yields no entry, so the last change is then "thRee" at
            // file 1, tag 0, and the checks below would look at the wrong one.
            if (convert_case(value, mode) == value)
                continue; // nothing to convert, so nothing to skip
            QCOMPARE(last.file, 1);
            QCOMPARE(last.tag, 1);
            QCOMPARE(last.before, value);
            QCOMPARE(last.skipped,
                     skipped ? QString("looks mis-decoded: fix its encoding first") : QString());
        }
    }

    void converting_twice_changes_nothing_more_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("mixed") << u(u"the DJ's rock'n'roll ÜBER café 2nd");
        QTest::newRow("sharp s") << u(u"Straße");
    }
    void converting_twice_changes_nothing_more() {
        QFETCH(QString, text);
        for (CaseMode mode : {CaseMode::Title, CaseMode::Upper, CaseMode::Lower}) {
            // "Straße" in upper case gives "STRASSE", which has to stay put on the second pass.
            const QString once = convert_case(text, mode);
            QCOMPARE(convert_case(once, mode), once);
        }
    }
};

// Runs the slots without creating an application object. The moc file is included after it because
// the Q_OBJECT class lives in this source file.
QTEST_APPLESS_MAIN(TestCaseConvert)
#include "test_case_convert.moc"
