#pragma once

// The one place that knows how the model talks to TagLib: file names, string conversion
// and opening a file of the right kind. Only the model's .cpp files include this.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextCodec>

#include <taglib/tbytevector.h>
#include <taglib/tfile.h>
#include <taglib/tstring.h>

#include <string>

// Text crosses as UTF-16 code units with its length, which is how TagLib holds it too: a NUL
// inside a value stays, where a C string would end it, and so does a leading U+FEFF, which
// QString::fromUtf8 would take for a byte-order mark and drop.
inline TagLib::String to_tl(const QString& s) {
    std::wstring units(size_t(s.size()), L'\0');
    for (int i = 0; i < s.size(); ++i)
        units[size_t(i)] = wchar_t(s[i].unicode());
    return TagLib::String(units); // in the machine's own byte order: nothing is swapped
}

inline QString from_tl(const TagLib::String& s) {
    const std::wstring units = s.toWString();
    QString out(int(units.size()), Qt::Uninitialized);
    for (size_t i = 0; i < units.size(); ++i)
        out[int(i)] = QChar(char16_t(units[i]));
    return out;
}

inline QByteArray from_tl(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), int(v.size()));
}

inline TagLib::ByteVector to_tl_bytes(const QByteArray& b) {
    return TagLib::ByteVector(b.constData(), unsigned(b.size()));
}

// UTF-8 with its length given, as the formats store their text: a NUL stays, and so does a
// leading U+FEFF, which QString::fromUtf8 would drop as a byte-order mark.
inline QString from_utf8_exact(const char* data, int size) {
    static QTextCodec* const utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return utf8->toUnicode(data, size, &state);
}

#ifdef _WIN32
inline TagLib::FileName tl_file_name(const QString& path) {
    return reinterpret_cast<const wchar_t*>(path.utf16());
}
#else
inline QByteArray tl_file_name(const QString& path) {
    return QFile::encodeName(path);
}
#endif
