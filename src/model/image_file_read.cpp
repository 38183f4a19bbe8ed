#include "model/image_file_read.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include "model/descriptor_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char* const NOT_REGULAR = "not a regular file";
const char* const TOO_LARGE = "larger than 64 MiB";

ImageFileRead refused(const QString& why) {
    return ImageFileRead{std::nullopt, why};
}

// The checks on what was read in full, the same on every system.
ImageFileRead judged(QByteArray bytes) {
    if (bytes.size() > MAX_IMAGE_FILE_BYTES)
        return refused(TOO_LARGE);
    if (bytes.isEmpty())
        return refused(QStringLiteral("the image file is empty"));
    if (!has_image_signature(bytes))
        return refused(QStringLiteral("not an image"));
    return ImageFileRead{std::move(bytes), QString()};
}

#ifdef Q_OS_WIN

// No FIFOs or device links reach a cover name here; the checks that remain are the kind of
// entry and the cap.
ImageFileRead read_bounded(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return QFileInfo::exists(path) ? refused(NOT_REGULAR)
                                       : refused(QStringLiteral("No such file or directory"));
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    if (file.size() > MAX_IMAGE_FILE_BYTES)
        return refused(TOO_LARGE);
    QByteArray bytes = file.read(MAX_IMAGE_FILE_BYTES + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(file.errorString());
    return judged(std::move(bytes));
}

#else

ImageFileRead read_bounded(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening too, so a device node is not even opened (opening some has
    // effects of its own); the check that counts is the one on the opened descriptor, since
    // the name may be swapped in between.
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refused(NOT_REGULAR);
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor fd(::open(name.constData(), flags));
    if (fd.get() < 0)
        return refused(qt_error_string(errno));
    if (::fstat(fd.get(), &st) != 0)
        return refused(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        return refused(NOT_REGULAR);
    if (st.st_size > MAX_IMAGE_FILE_BYTES)
        return refused(TOO_LARGE);
    // The size may change while reading (or be reported as 0, as /proc reports it): the cap
    // holds for what is read, one byte past it being enough to know the file is too large.
    QByteArray bytes(int(qMax<qint64>(st.st_size, 0)), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > MAX_IMAGE_FILE_BYTES)
                break;
            // Past the size reported, growing with what came beyond it: the common case
            // (EOF right there) costs one small step, not a copy of the whole buffer.
            const qint64 step = qMax<qint64>(64 * 1024, got - st.st_size);
            bytes.resize(int(qMin<qint64>(got + step, MAX_IMAGE_FILE_BYTES + 1)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(qt_error_string(errno));
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(int(got));
    return judged(std::move(bytes));
}

#endif

} // namespace

bool has_image_signature(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n");
}

ImageFileRead read_image_file(const QString& path) {
    return read_bounded(path);
}
