#include "tools/legacy_encodings.h"

#include <QHash>
#include <QTextCodec>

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

QTextCodec* codec_for(const QString& name) {
    for (const Encoding& e : encodings())
        if (e.name == name)
            return QTextCodec::codecForName(e.codec);
    return nullptr;
}

// Windows-1252 at 0x80-0x9F; 0 where it leaves the byte undefined.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool unacceptable(QChar c) {
    const ushort u = c.unicode();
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
    QTextCodec* codec = codec_for(encoding);
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    *text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    for (const QChar c : *text)
        if (unacceptable(c))
            return false;
    // Qt's CJK decoders skip what they cannot read instead of flagging it.
    return codec->fromUnicode(*text) == bytes;
}
