/*
 * Creates, reads and removes files and runs programs through POSIX calls, so that a name reaches
 * the system byte for byte. Paths are byte arrays throughout, and text paths are converted once on
 * entry. A program is run by fork and exec with its output sent to temporary files, which are read
 * back after it has ended.
 */
#include "raw_names.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace raw_names {

namespace {

void remove_under(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    // Names are collected before anything is deleted, so the folder does not change while readdir
    // walks it.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        const QByteArray path = folder + '/' + name;
        struct stat st;
        // lstat looks at a link itself: a link to a folder is unlinked, and what it points to
        // stays untouched.
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            remove_under(path);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
}

QByteArray read_fd_file(QTemporaryFile& file) {
    // The child wrote through a duplicate of this descriptor and so moved the shared file offset;
    // reading has to go back to the start.
    file.seek(0);
    return file.readAll();
}

} // namespace

QByteArray bytes(const QString& path) {
    return QFile::encodeName(path);
}

void write(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        QFAIL(
            qPrintable(QStringLiteral("cannot create %1").arg(QString::fromLatin1(path.toHex()))));
    // The result is kept and checked after close, because QVERIFY returns at once on failure and
    // would leave the descriptor open.
    const bool whole = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    QVERIFY(whole);
}

QByteArray read(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return QByteArray();
    // Empty but not null, so an empty file can be told from one that could not be opened.
    QByteArray out(0, '\0');
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, int(n));
    }
    ::close(fd);
    return out;
}

void make_folder(const QByteArray& path) {
    QVERIFY2(::mkdir(path.constData(), 0755) == 0, path.toHex().constData());
}

Cleanup::~Cleanup() {
    remove_under(_folder);
}

Run run(const QByteArray& program, const QList<QByteArray>& args, int timeout_ms) {
    Run r;
    QTemporaryFile out;
    QTemporaryFile err;
    if (!out.open() || !err.open())
        return r;
    // Owns the argument bytes. It has to be complete before pointers into it are taken below, and
    // to live until execv has run in the child.
    std::vector<QByteArray> kept{program};
    for (const QByteArray& a : args)
        kept.push_back(a);
    std::vector<char*> argv;
    for (QByteArray& a : kept)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child makes only plain system calls before execv. If the program cannot be started, it
    // leaves with 127 through _exit, which skips the parent's exit handlers and buffers.
    if (pid == 0) {
        const int null_in = ::open("/dev/null", O_RDONLY);
        ::dup2(null_in, 0);
        ::dup2(out.handle(), 1);
        ::dup2(err.handle(), 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return r;
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (::waitpid(pid, &wstatus, WNOHANG) == pid)
            break;
        // Past the deadline the child is killed and then reaped, so no zombie stays behind. The
        // result keeps status -1 and carries no output.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal has no exit code, so status stays -1, but its output is still
    // returned.
    if (WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    r.out = read_fd_file(out);
    r.err = read_fd_file(err);
    return r;
}

} // namespace raw_names
