#pragma once

// The one place that knows how the model talks to TagLib: file names, string conversion
// and opening a file of the right kind. Only the model's .cpp files include this.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <taglib/tbytevector.h>
#include <taglib/tfile.h>
#include <taglib/tstring.h>

inline TagLib::String to_tl(const QString& s) {
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

inline QString from_tl(const TagLib::String& s) {
    return QString::fromUtf8(s.toCString(true));
}

inline QByteArray from_tl(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), int(v.size()));
}

inline TagLib::ByteVector to_tl_bytes(const QByteArray& b) {
    return TagLib::ByteVector(b.constData(), unsigned(b.size()));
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
