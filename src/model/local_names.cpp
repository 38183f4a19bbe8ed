/*
 * Converts file names between the bytes the system uses and the text the program holds, keeping
 * apart the names that text cannot carry. Bytes that survive a decode and encode become ordinary
 * text; others are packed one byte per character behind a NUL mark, and local_path_bytes unpacks
 * them again. Display and lookup go through that unpacking, so a refused path still leads to its
 * own bytes.
 */
#include "model/local_names.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

const QChar REFUSED_MARK(u'\0');

QString refused(const QByteArray& bytes) {
    // Latin-1 keeps every byte as one character, so the bytes come back exactly.
    return QString(REFUSED_MARK) + QString::fromLatin1(bytes);
}

#ifndef Q_OS_WIN
// The bytes of an entry of `folder` that decode to `name` without being its encoding; empty
// when there is none.
QByteArray lookalike_entry(const QByteArray& folder, const QString& name) {
    const QByteArray encoded = QFile::encodeName(name);
    QByteArray found;
    DIR* dir = ::opendir(folder.constData());
    // A folder that cannot be listed gives the same empty result as one without a lookalike, so
    // the caller falls back to the plain encoding.
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        // The exact encoding is passed over because the text already names that entry. For a name
        // of "a" and U+FFFD, encoded as 61 EF BF BD, an entry 61 FF decodes to the same text and
        // is the one returned.
        if (bytes != encoded && QFile::decodeName(bytes) == name) {
            found = bytes;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
#endif

} // namespace

QString not_utf8_reason() {
    return QStringLiteral("the file name is not valid UTF-8");
}

bool local_bytes_round_trip(const QByteArray& bytes) {
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString path_from_local_bytes(const QByteArray& bytes) {
    return local_bytes_round_trip(bytes) ? QFile::decodeName(bytes) : refused(bytes);
}

QString path_from_decoded_text(const QString& path) {
#ifdef Q_OS_WIN
    return path;
#else
    // A bad byte always decodes to U+FFFD; a text without one came from valid bytes.
    if (!path.contains(QChar::ReplacementCharacter) || is_refused_path(path))
        return path;
    const QStringList parts = path.split('/');
    QByteArray bytes;
    bool ambiguous = false;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QByteArray spelled;
        if (part.contains(QChar::ReplacementCharacter))
            spelled = lookalike_entry(bytes.isEmpty() ? QByteArray(".") : bytes, part);
        if (spelled.isEmpty())
            spelled = QFile::encodeName(part);
        else
            ambiguous = true;
        // The bytes gathered so far are the folder searched for the next part, so they must carry
        // the spelling found on disk and the slash.
        bytes += spelled;
        if (i + 1 < parts.size())
            bytes += '/';
    }
    return ambiguous ? refused(bytes) : path;
#endif
}

QString path_from_file_url(const QUrl& url) {
#ifdef Q_OS_WIN
    return url.toLocalFile();
#else
    // A host names another machine's share; its path is left as Qt spells it.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url.toLocalFile();
    // The fully encoded path keeps %FF as an escape, so unescaping gives the raw byte and the
    // round trip test can refuse it.
    return path_from_local_bytes(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

bool is_refused_path(const QString& path) {
    return !path.isEmpty() && path.at(0) == REFUSED_MARK;
}

QString shown_path(const QString& path) {
    return is_refused_path(path) ? QFile::decodeName(local_path_bytes(path)) : path;
}

QByteArray local_path_bytes(const QString& path) {
    // Skipping the mark and encoding as Latin-1 exactly undoes refused().
    return is_refused_path(path) ? path.mid(1).toLatin1() : QFile::encodeName(path);
}

QStringList arguments_from_argv(int argc, char** argv, int skip) {
    QStringList out;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    out = QCoreApplication::arguments().mid(skip);
#else
    for (int i = skip; i < argc; ++i)
        out << path_from_local_bytes(QByteArray(argv[i]));
#endif
    return out;
}

PathKind path_kind(const QString& path) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return PathKind::Missing;
    return info.isDir() ? PathKind::Folder : info.isFile() ? PathKind::File : PathKind::Other;
#else
    struct stat st;
    // Any failure of stat counts as missing, a folder that may not be searched included.
    if (path.isEmpty() || ::stat(local_path_bytes(path).constData(), &st) != 0)
        return PathKind::Missing;
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
#endif
}
