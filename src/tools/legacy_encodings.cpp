#include "tools/legacy_encodings.h"

#include <QHash>
#include <QTextCodec>

#include <memory>
#include <vector>

namespace {

// Qt's Shift_JIS holds the Windows (CP932) extensions and its EUC-KR is Windows-949, which is
// what legacy tag writers produced.
struct Encoding {
    QString name;
    const char* codec;
};

const std::vector<Encoding>& encodings() {
    static const std::vector<Encoding> list = {
        {"UTF-8", "UTF-8"},
        {"Shift_JIS", "Shift_JIS"},
        {"GBK", "GBK"},
        {"Big5", "Big5"},
        {"EUC-KR", "windows-949"},
        // Before the Cyrillic pages, which read its quotes and dashes the same.
        {"Windows-1252", "windows-1252"},
        {"Windows-1251", "windows-1251"},
        {"KOI8-R", "KOI8-R"},
    };
    return list;
}

// Looked up once: Qt's lookup by name takes a lock and walks every codec.
QTextCodec* codec_for(int index) {
    static const std::vector<QTextCodec*> codecs = [] {
        std::vector<QTextCodec*> list;
        for (const Encoding& e : encodings())
            list.push_back(QTextCodec::codecForName(e.codec));
        return list;
    }();
    return index >= 0 && size_t(index) < codecs.size() ? codecs[size_t(index)] : nullptr;
}

// Windows-1252 at 0x80-0x9F; 0 where it leaves the byte undefined.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool unacceptable(QChar c) {
    const ushort u = c.unicode();
    if (u >= 0x20 && u < 0x7F)
        return false;
    if (u == 0xFFFD || (u < 0x20) || (u >= 0x7F && u < 0xA0))
        return true;
    const QChar::Category cat = c.category();
    return cat == QChar::Other_PrivateUse || cat == QChar::Other_NotAssigned ||
           cat == QChar::Other_Control;
}

} // namespace

const QStringList& legacy_encoding_names() {
    static const QStringList names = [] {
        QStringList n;
        for (const Encoding& e : encodings())
            n << e.name;
        return n;
    }();
    return names;
}

QString canonical_encoding_name(const QString& given) {
    static const QHash<QString, QString> aliases = {
        {"utf8", "UTF-8"},
        {"sjis", "Shift_JIS"},
        {"shift-jis", "Shift_JIS"},
        {"cp932", "Shift_JIS"},
        {"windows-31j", "Shift_JIS"},
        {"ms932", "Shift_JIS"},
        {"gb2312", "GBK"},
        {"cp936", "GBK"},
        {"euc-cn", "GBK"},
        {"big-5", "Big5"},
        {"cp950", "Big5"},
        {"euckr", "EUC-KR"},
        {"cp949", "EUC-KR"},
        {"uhc", "EUC-KR"},
        {"cp1251", "Windows-1251"},
        {"win1251", "Windows-1251"},
        {"koi8r", "KOI8-R"},
        {"cp1252", "Windows-1252"},
        {"latin1", "Windows-1252"},
        {"iso-8859-1", "Windows-1252"},
    };
    const QString lower = given.trimmed().toLower();
    for (const QString& name : legacy_encoding_names())
        if (name.toLower() == lower)
            return name;
    return aliases.value(lower);
}

bool as_legacy_bytes(const QString& value, QByteArray* bytes) {
    bytes->clear();
    bytes->reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x100) {
            bytes->append(char(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32 && found < 0; ++i)
            if (CP1252_HIGH[i] == u)
                found = i;
        if (found < 0)
            return false;
        bytes->append(char(0x80 + found));
    }
    return true;
}

bool decode_strictly(const QString& encoding, const QByteArray& bytes, QString* text) {
    return decode_strictly(int(legacy_encoding_names().indexOf(encoding)), bytes, text);
}

bool decode_strictly(int index, const QByteArray& bytes, QString* text) {
    QTextCodec* codec = codec_for(index);
    if (!codec)
        return false;
    // Qt's ICU-backed codecs open a converter by name for every call without a state, which
    // costs more than the conversion, so each thread keeps one state per encoding and way.
    // A decoding state that ends a value inside a sequence would read the next value
    // differently; a value that reads back to its own bytes has used every byte. UTF-8 is
    // Qt's own, opens nothing, and would count invalid sequences and a byte-order mark across
    // values: it stays fresh.
    using State = std::unique_ptr<QTextCodec::ConverterState>;
    struct States {
        State decoder, encoder;
    };
    thread_local std::vector<States> states(legacy_encoding_names().size());
    States& kept = states[size_t(index)];
    const bool reuse_decoder = qstrcmp(encodings()[size_t(index)].codec, "UTF-8") != 0;
    if (!kept.encoder)
        kept.encoder = std::make_unique<QTextCodec::ConverterState>(QTextCodec::IgnoreHeader);
    if (!kept.decoder || !reuse_decoder)
        kept.decoder =
            std::make_unique<QTextCodec::ConverterState>(QTextCodec::ConvertInvalidToNull);
    QTextCodec::ConverterState& decoder = *kept.decoder;
    const bool ok = [&] {
        *text = codec->toUnicode(bytes.constData(), bytes.size(), &decoder);
        if (decoder.invalidChars > 0 || decoder.remainingChars > 0)
            return false;
        for (const QChar c : *text)
            if (unacceptable(c))
                return false;
        // Qt's CJK decoders skip what they cannot read instead of flagging it.
        kept.encoder->invalidChars = 0;
        const QByteArray back =
            codec->fromUnicode(text->constData(), text->size(), kept.encoder.get());
        if (kept.encoder->remainingChars > 0)
            kept.encoder.reset();
        return back == bytes;
    }();
    // Most readings of a value are refused, so reopening after each would cost as much as
    // before. A line feed, which no legacy encoding takes as a second byte, comes out alone
    // only from a converter that holds nothing; Qt's own codecs (where it is built without
    // ICU) also count what they refused on the state: a state is kept only when clean.
    const bool clean =
        ok || (reuse_decoder && codec->toUnicode("\n", 1, &decoder) == QLatin1String("\n") &&
               decoder.invalidChars == 0 && decoder.remainingChars == 0);
    if (!clean)
        kept.decoder.reset();
    return ok;
}
