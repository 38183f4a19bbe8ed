/*
 * Writes the bytes to a hidden, randomly named neighbour of the target and makes them visible with
 * one rename. The write, sync and close steps each pass through step_ok, where a test can turn a
 * success into a failure and so exercise the cleanup. On Windows QSaveFile does the whole job, and
 * the injected failures have no effect there.
 */
#include "model/file_replace.h"

#include "model/descriptor_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::atomic<ReplaceStep> fault_step{ReplaceStep::None};
std::atomic<int> fault_error{0};

// The step's result, or the injected failure.
bool step_ok(ReplaceStep step, bool ok) {
    // A real failure keeps its own errno; only a success is overturned, with errno set because
    // system_error reads the cause from there.
    if (ok && fault_step.load() == step) {
        errno = fault_error.load();
        return false;
    }
    return ok;
}

QString system_error() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void fail_file_replacement_for_tests(ReplaceStep step, int error) {
    // The error is stored before the step, so a thread that sees the step also finds its error.
    fault_error = error;
    fault_step = step;
}

#ifdef Q_OS_WIN

QString replace_file_contents(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

#else

QString replace_file_contents(const QString& given, const QByteArray& bytes) {
    const QFileInfo info(given);
    const QString path =
        info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QFileInfo target(path);
    const QByteArray final_name = QFile::encodeName(path);
    struct stat old {};
    const bool existed = ::stat(final_name.constData(), &old) == 0;

    QByteArray new_name;
    int opened = -1;
    // O_EXCL refuses a name already taken, so no other file is overwritten; EEXIST draws a new
    // random name, and any other error ends the attempt.
    for (int attempt = 0; opened < 0; ++attempt) {
        new_name = QFile::encodeName(target.dir().filePath(
            QStringLiteral(".%1.%2.new")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        opened = ::open(new_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (opened < 0 && (errno != EEXIST || attempt > 100))
            return system_error();
    }
    Descriptor fd(opened);
    const auto give_up = [&] {
        // The cause is read first, since close and unlink may change errno.
        const QString why = system_error();
        fd.close();
        ::unlink(new_name.constData());
        return why;
    };
    // The umask may have narrowed the 0666 given to open, so an existing file's mode is set
    // outright.
    if (existed && ::fchmod(fd.get(), old.st_mode & 07777) != 0)
        return give_up();
    if (!step_ok(ReplaceStep::Write, write_all(fd.get(), bytes.constData(), bytes.size(), 0)))
        return give_up();
    if (!step_ok(ReplaceStep::Sync, ::fsync(fd.get()) == 0))
        return give_up();
    if (!step_ok(ReplaceStep::Close, fd.close() == 0)) {
        const QString why = system_error();
        ::unlink(new_name.constData());
        return why;
    }
    if (::rename(new_name.constData(), final_name.constData()) != 0) {
        const QString why = system_error();
        ::unlink(new_name.constData());
        return why;
    }
    // The rename itself reaches the disk with its folder.
    const Descriptor folder(
        ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_CLOEXEC));
    // The new content already stands under its final name, so a failed folder sync is not
    // reported.
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return QString();
}

#endif
