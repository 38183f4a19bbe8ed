/*
 * Checks that text shown wrongly because its bytes were decoded with the wrong encoding gets its
 * real characters back, and that correct text stays as it is. The helpers make the damage: they
 * encode a known text and read the bytes back as Latin-1 or Windows-1252, so the undamaged text is
 * the expected result. Some tests repair single values, others lists of files, where files under
 * one album key help each other. The last ones look below the repair, at turning shown text back
 * into bytes and decoding bytes strictly.
 */
#include "encoding_samples.h"
#include "tools/encoding_repair.h"
#include "tools/legacy_encodings.h"

#include <QTextCodec>
#include <QtTest>

namespace {

QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}

// EUC-KR goes through windows-949, which contains it as a subset; other names reach Qt unchanged.
// The name has to be one QTextCodec knows, as the pointer is used directly.
QByteArray encode(const QString& encoding, const QString& text) {
    const char* codec = encoding == "EUC-KR" ? "windows-949" : nullptr;
    QTextCodec* c = QTextCodec::codecForName(codec ? QByteArray(codec) : encoding.toLatin1());
    return c->fromUnicode(text);
}

// What a reader that takes every byte for a Latin-1 character shows.
QString as_latin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// What a reader that decodes Windows-1252 shows; bytes it leaves undefined stay C1 controls.
QString as_cp1252(const QByteArray& bytes) {
    QString out;
    QTextCodec* c = QTextCodec::codecForName("windows-1252");
    // Bytes are decoded singly so that an undefined one can be replaced without touching its
    // neighbours: 0x83 becomes ƒ, while 0x81 has no character and is kept as U+0081.
    for (const char b : bytes) {
        const QString one = c->toUnicode(QByteArray(1, b));
        // The cast to uchar matters where char is signed: 0x81 would otherwise be negative and
        // give a different QChar.
        out += one == QString(QChar(0xFFFD)) || one.isEmpty() ? QString(QChar(uchar(b))) : one;
    }
    return out;
}

} // namespace

// Qt Test runs the private slots. A slot ending in _data fills a table, and the slot named without
// that ending runs once for each row.
class TestEncodingRepair : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leaves_correct_values_alone_data() {
        QTest::addColumn<QString>("value");
        for (const EncodingSample& s : ENCODING_SAMPLES)
            QTest::newRow(QString(u(s.text)).toUtf8()) << u(s.text);
        QTest::newRow("ascii") << "Hello World (Live at Wembley)";
        QTest::newRow("ascii with signs") << "AC/DC - T.N.T. [2003 Remaster] #1 100%";
        QTest::newRow("latin sign") << u(u"© 1999 Ünïcödé Records");
        QTest::newRow("degrees") << u(u"45° Nord");
        QTest::newRow("guillemets") << u(u"« Ma vie »");
        QTest::newRow("pound") << u(u"£5 Note");
        QTest::newRow("icelandic") << u(u"Ágætis byrjun");
        QTest::newRow("danish") << u(u"Ærø Ø");
        // Ö and l are the bytes D6 6C, which also form a valid GBK pair, so being decodable must
        // not be reason enough to change a value.
        QTest::newRow("two letters") << u(u"Öl");
        QTest::newRow("mixed scripts by design") << u(u"Love 愛 Лето");
    }
    void leaves_correct_values_alone() {
        QFETCH(QString, value);
        QCOMPARE(repair_encoding(value), value);
    }

    void repairs_misdecoded_values_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        for (const EncodingSample& s : ENCODING_SAMPLES) {
            const QString text = u(s.text);
            const QString name = QString::fromLatin1(s.encoding);
            const QByteArray native = encode(name, text);
            // The two readings differ only for bytes 0x80 to 0x9F. One that equals the text is
            // skipped, since it shows no damage to repair.
            for (const QString& shown : {as_latin1(native), as_cp1252(native)})
                if (shown != text)
                    QTest::newRow(QString("%1 %2 %3").arg(name, text, shown).toUtf8())
                        << shown << text;
            const QByteArray utf8 = text.toUtf8();
            QTest::newRow(QString("UTF-8 %1 as Latin-1").arg(text).toUtf8())
                << as_latin1(utf8) << text;
            QTest::newRow(QString("UTF-8 %1 as Windows-1252").arg(text).toUtf8())
                << as_cp1252(utf8) << text;
        }
    }
    void repairs_misdecoded_values() {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(repair_encoding(shown), expected);
    }

    // One-letter titles read plausibly in several encodings; the rest of the album decides.
    void album_decides_short_values_data() {
        // The encoding name makes the damaged text and is also compared with the reported
        // encoding, so it must be spelled the way the repair reports it.
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QStringList>("album");
        QTest::addColumn<QString>("short_value");
        QTest::newRow("Korean night")
            << "EUC-KR" << QStringList{u(u"사랑해"), u(u"김민수")} << u(u"밤");
        QTest::newRow("Big5 rain")
            << "Big5" << QStringList{u(u"愛的代價"), u(u"鄧麗君")} << u(u"雨");
        QTest::newRow("Big5 home")
            << "Big5" << QStringList{u(u"恰似你的溫柔"), u(u"精選輯")} << u(u"家");
        QTest::newRow("Japanese bond")
            << "Shift_JIS" << QStringList{u(u"さくら"), u(u"山田太郎")} << u(u"絆");
    }
    void album_decides_short_values() {
        QFETCH(QString, encoding);
        QFETCH(QStringList, album);
        QFETCH(QString, short_value);
        auto shown = [&](const QString& text) { return as_latin1(encode(encoding, text)); };
        // Alone, the short value is not repaired the same way: the album is what settles it.
        QVERIFY(repair_encoding(shown(short_value)) != short_value);

        std::vector<EncodingRepairInput> files;
        const QString key = album_key("/music/a", "same album");
        for (const QString& text : album)
            files.push_back({key, {shown(text)}});
        // The plain ASCII value next to the short one must come back unchanged and add nothing to
        // the reported encoding.
        files.push_back({key, {shown(short_value), "Track 1"}});
        files.push_back({album_key("/music/b", "same album"), {shown(short_value)}});
        // Results come in the order of the input: the album's files first, then at album.size()
        // the file with the short value, then the one from the other folder.
        const std::vector<EncodingRepairResult> results = repair_encodings(files);
        for (size_t i = 0; i < album.size(); ++i)
            QCOMPARE(results[i].values, QStringList{album[int(i)]});
        QCOMPARE(results[album.size()].values, (QStringList{short_value, "Track 1"}));
        QCOMPARE(results[album.size()].encoding, encoding);
        // The same album name in another folder is another album.
        QCOMPARE(results[album.size() + 1].values,
                 QStringList{repair_encoding(shown(short_value))});
    }

    void reports_the_encoding_and_leaves_plain_files() {
        const QString jp = as_latin1(encode("Shift_JIS", u(u"さくら")));
        const QString utf = as_latin1(u(u"Café").toUtf8());
        // The first file mixes two encodings and an empty value, so each value needs its own
        // verdict: one encoding for the whole file would spoil one of them. The second holds ö and
        // ß, which are correct already.
        const std::vector<EncodingRepairResult> r =
            repair_encodings({{"", {jp, "", utf}}, {"", {"Plain", u(u"Größe")}}});
        QCOMPARE(r[0].values, (QStringList{u(u"さくら"), "", u(u"Café")}));
        QCOMPARE(r[0].encoding, QString("Shift_JIS, UTF-8"));
        QCOMPARE(r[1].values, (QStringList{"Plain", u(u"Größe")}));
        QCOMPARE(r[1].encoding, QString());
    }

    // A large selection is read on several threads: every file must still get its own
    // values back, as it would on its own, whichever thread read them.
    void large_selection_keeps_each_file_its_own_repair() {
        const int samples = int(std::size(ENCODING_SAMPLES));
        // The index wraps around the sample table and is also appended as a number, so values made
        // from the same sample still differ and a result handed to the wrong file is noticed.
        auto shown = [&](int i) {
            const EncodingSample& s = ENCODING_SAMPLES[i % samples];
            return as_latin1(
                encode(QString::fromLatin1(s.encoding), u(s.text) + QString(" %1").arg(i)));
        };
        std::vector<EncodingRepairInput> files;
        std::vector<QStringList> expected;
        for (int i = 0; i < 3000; ++i) {
            const QStringList values = {shown(i), shown(i * 7 + 3)};
            files.push_back({QString(), values});
            // The expectation is the result of repairing the file alone, not the sample text, so
            // the test does not depend on how well a value can be repaired.
            expected.push_back(repair_encodings({{QString(), values}}).front().values);
        }
        const std::vector<EncodingRepairResult> results = repair_encodings(files);
        QCOMPARE(results.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i)
            QCOMPARE(results[i].values, expected[i]);
    }

    // A forced encoding is used wherever it reads better, and never where it makes a value
    // worse.
    void forced_encoding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("expected");
        const QString cyr = u(u"Кино");
        QTest::newRow("KOI8-R over the guess")
            << as_latin1(encode("KOI8-R", cyr)) << "koi8-r" << cyr;
        QTest::newRow("Windows-1251 as asked")
            << as_latin1(encode("Windows-1251", cyr)) << "cp1251" << cyr;
        // Кино is CA E8 ED EE in Windows-1251. In UTF-8 CA must be followed by a byte from 80 to
        // BF, and E8 is not, so the forced encoding fails and the value stays as shown.
        QTest::newRow("encoding that cannot read it")
            << as_latin1(encode("Windows-1251", cyr)) << "UTF-8"
            << as_latin1(encode("Windows-1251", cyr));
        // ö and ß are F6 DF, a valid GBK pair: decoding works here, but the result is a worse
        // reading and must be dropped.
        QTest::newRow("western word kept") << u(u"Größe") << "GBK" << u(u"Größe");
        QTest::newRow("ascii kept") << "Hello"
                                    << "UTF-8"
                                    << "Hello";
    }
    void forced_encoding() {
        QFETCH(QString, value);
        QFETCH(QString, forced);
        QFETCH(QString, expected);
        QCOMPARE(repair_encoding(value, canonical_encoding_name(forced)), expected);
    }

    void byte_view_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin-1") << u(u"Ã©") << true << QByteArray("\xC3\xA9");
        QTest::newRow("c1 control") << QString(QChar(0x83)) << true << QByteArray("\x83");
        // ƒ and € lie above U+00FF but stand for the Windows-1252 bytes 83 and 80, so they still
        // count as bytes.
        QTest::newRow("windows-1252 glyphs") << u(u"ƒn€") << true << QByteArray("\x83n\x80");
        QTest::newRow("real text beyond Latin-1") << u(u"ハル") << false << QByteArray();
        QTest::newRow("cyrillic") << u(u"Дом") << false << QByteArray();
    }
    void byte_view() {
        QFETCH(QString, value);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        QByteArray got;
        QCOMPARE(as_legacy_bytes(value, &got), ok);
        if (ok)
            QCOMPARE(got, bytes);
    }

    void strict_decoding_refuses_broken_bytes_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut UTF-8") << "UTF-8" << QByteArray("caf\xC3");
        // A9 may only continue a sequence in UTF-8, never start one.
        QTest::newRow("lone continuation") << "UTF-8" << QByteArray("\xA9t\xA9");
        QTest::newRow("cut Shift_JIS") << "Shift_JIS" << QByteArray("\x82\xA0\x82");
        QTest::newRow("Shift_JIS user area") << "Shift_JIS" << QByteArray("\xF0\x40");
        QTest::newRow("Big5 lead without trail") << "Big5" << QByteArray("\xA4");
        QTest::newRow("GBK control") << "GBK" << QByteArray("\x01\xB0\xA1");
    }
    void strict_decoding_refuses_broken_bytes() {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bytes);
        QString text;
        QVERIFY(!decode_strictly(encoding, bytes, &text));
    }

    // The converters are kept between values: one refused mid-sequence must not leave its
    // cut bytes to the next value.
    void strict_decoding_starts_each_value_afresh_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("refused");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<QString>("expected");
        // A kept 82 would pair with the first byte of the next value and shift the pairs after it.
        QTest::newRow("Shift_JIS cut lead") << "Shift_JIS" << QByteArray("\x82\xA0\x82")
                                            << QByteArray("\x82\xA0\x82\xA2") << u(u"あい");
        QTest::newRow("Big5 lone lead")
            << "Big5" << QByteArray("\xA4") << QByteArray("\xA4\x40") << u(u"一");
        QTest::newRow("GBK lone lead")
            << "GBK" << QByteArray("\xB0") << QByteArray("\xB0\xA1") << u(u"啊");
        QTest::newRow("EUC-KR cut lead")
            << "EUC-KR" << QByteArray("\xB0\xA1\xB0") << QByteArray("\xB0\xA1") << u(u"가");
        QTest::newRow("UTF-8 cut sequence")
            << "UTF-8" << QByteArray("caf\xC3") << QByteArray("\xC3\xA9t\xC3\xA9") << u(u"été");
    }
    void strict_decoding_starts_each_value_afresh() {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, refused);
        QFETCH(QByteArray, next);
        QFETCH(QString, expected);
        QString text;
        QVERIFY(!decode_strictly(encoding, refused, &text));
        QVERIFY(decode_strictly(encoding, next, &text));
        QCOMPARE(text, expected);
        // Decoded a second time to show that a success leaves nothing behind either, and that text
        // is replaced and not appended to.
        QVERIFY(decode_strictly(encoding, next, &text));
        QCOMPARE(text, expected);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEncodingRepair)
#include "test_encoding_repair.moc"
