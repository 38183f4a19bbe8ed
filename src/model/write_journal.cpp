#include "model/write_journal.h"

#include "model/commit_group.h"
#include "model/disk_io.h"
#include "model/held_read.h"
#include "model/journal_census.h"
#include "model/save_lock.h"
#include "model/written_path.h"

#include <stdexcept>

#ifdef _WIN32

// There every save goes through a new file (file_commit.cpp): nothing is written in place.
WriteJournal::WriteJournal(const QString&, const QByteArray&, int, qint64, qint64,
                           const std::vector<JournalSpan>&) {}
WriteJournal::~WriteJournal() = default;
bool WriteJournal::sync() {
    return true;
}
void WriteJournal::remove() {}
void WriteJournal::discard() noexcept {}
bool roll_back_interrupted_write(const QString&, QString*) {
    return true;
}

#else

#include "model/descriptor_io.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray MAGIC = QByteArrayLiteral("CVJRNL01");
// A copy-back of a hard-linked file's new content (file_commit.h), finished, not undone.
const QByteArray MAGIC_COPY_BACK = QByteArrayLiteral("CVJRNL02");

QString errno_text(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

void put64(QByteArray& out, quint64 v) {
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray read_all(int fd, qint64 at, qint64 length) {
    QByteArray out(int(length), Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, out.data() + got, size_t(length - got), off_t(at + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    out.resize(int(got));
    return out;
}

} // namespace

struct JournalRecord {
    quint64 dev = 0;
    quint64 ino = 0;
    qint64 original_size = 0;
    qint64 new_size = 0;
    std::vector<JournalSpan> spans;
    bool copy_back = false; // spans then hold one, at the first byte copied
};

namespace {

using Record = JournalRecord;

QByteArray encode(const Record& r) {
    QByteArray out = r.copy_back ? MAGIC_COPY_BACK : MAGIC;
    put64(out, 0); // the whole length, filled in below
    put64(out, r.dev);
    put64(out, r.ino);
    put64(out, quint64(r.original_size));
    put64(out, quint64(r.new_size));
    put64(out, r.spans.size());
    for (const JournalSpan& s : r.spans) {
        put64(out, quint64(s.at));
        put64(out, quint64(s.before.size()));
        put64(out, quint64(s.after.size()));
        out += s.before;
        out += s.after;
    }
    const quint64 length = quint64(out.size());
    for (int i = 0; i < 8; ++i)
        out[8 + i] = char((length >> (8 * i)) & 0xFF);
    return out;
}

// False for a journal cut short: it was being written when the kill came, so the file itself
// was not touched yet. The length goes first and the journal is written front to back, so a
// journal of the length it names is whole.
bool decode(const QByteArray& in, Record* r) {
    qint64 at = 0;
    bool ok = true;
    const auto get = [&]() -> quint64 {
        if (at + 8 > in.size()) {
            ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < 8; ++i)
            v |= quint64(quint8(in[int(at + i)])) << (8 * i);
        at += 8;
        return v;
    };
    r->copy_back = in.startsWith(MAGIC_COPY_BACK);
    if (!in.startsWith(MAGIC) && !r->copy_back)
        return false;
    at = MAGIC.size();
    if (get() != quint64(in.size()))
        return false;
    r->dev = get();
    r->ino = get();
    r->original_size = qint64(get());
    r->new_size = qint64(get());
    const quint64 count = get();
    for (quint64 i = 0; ok && i < count; ++i) {
        JournalSpan s;
        s.at = qint64(get());
        const quint64 before = get();
        const quint64 after = get();
        if (!ok || before > quint64(in.size() - at) || after > quint64(in.size() - at) - before)
            return false;
        s.before = in.mid(int(at), int(before));
        s.after = in.mid(int(at + qint64(before)), int(after));
        at += qint64(before + after);
        r->spans.push_back(std::move(s));
    }
    return ok && at == in.size();
}

// True when every byte the journal covers is its old or its new value, and the size lies
// between the old and the new: the file is as a save killed half-way leaves it, and not
// something another program made of it since.
bool as_left_by_the_save(int fd, const Record& r, const struct stat& st) {
    if (st.st_dev != dev_t(r.dev) || st.st_ino != ino_t(r.ino))
        return false;
    if (st.st_size < std::min(r.original_size, r.new_size) ||
        st.st_size > std::max(r.original_size, r.new_size))
        return false;
    for (const JournalSpan& s : r.spans) {
        const QByteArray now = read_all(fd, s.at, s.before.size());
        for (int i = 0; i < now.size(); ++i)
            if (now[i] != s.before[i] && (i >= s.after.size() || now[i] != s.after[i]))
                return false;
    }
    return true;
}

// The folder takes no new file (no permission, a locked folder, a full disk), or the name
// is too long to have a journal beside it: the save goes on without one (see the header).
bool no_room_for_a_journal(int err) {
    return err == EACCES || err == EPERM || err == EROFS || err == ENOSPC || err == EDQUOT ||
           err == ENAMETOOLONG;
}

// Opens an existing journal and takes its lock; -1 with errno ENOENT when there is none,
// EWOULDBLOCK while its save runs.
int open_locked(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat held {};
    struct stat named {};
    int err = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        err = EWOULDBLOCK;
    else if (::fstat(fd, &held) != 0 || ::lstat(name.constData(), &named) != 0)
        err = errno; // ENOENT: rolled back by someone else meanwhile
    else if (held.st_ino != named.st_ino)
        err = EWOULDBLOCK; // a new journal of a save that runs now
    if (err == 0)
        return fd;
    ::close(fd);
    errno = err;
    return -1;
}

} // namespace

namespace {

Record record_of(int fd, const QString& path, qint64 original_size, qint64 new_size) {
    Record r;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(QStringLiteral("cannot read '%1': %2").arg(path, errno_text(errno)));
    r.dev = quint64(st.st_dev);
    r.ino = quint64(st.st_ino);
    r.original_size = original_size;
    r.new_size = new_size;
    return r;
}

// The copy-back a kill cut short, made whole from the new file it copied from, which then
// goes. No new file means the copy was whole: it is removed only after the copy is synced.
bool finish_copy_back(int fd, const QByteArray& real, const Record& r) {
    const QByteArray name = companion_path(real, "new");
    Descriptor from(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (from.get() < 0)
        return errno == ENOENT;
    if (::fstat(from.get(), &st) != 0 || st.st_size != r.new_size || r.spans.empty())
        return true; // not the new content this journal names: nothing to finish from
    for (qint64 at = r.spans.front().at; at < r.new_size;) {
        const QByteArray chunk =
            read_all(from.get(), at, std::min<qint64>(r.new_size - at, 1 << 20));
        if (chunk.isEmpty() || !write_all(fd, chunk.constData(), chunk.size(), at))
            return false;
        at += chunk.size();
    }
    if (::ftruncate(fd, off_t(r.new_size)) != 0 || ::fdatasync(fd) != 0)
        return false;
    ::unlink(name.constData());
    return true;
}

} // namespace

WriteJournal::WriteJournal(const QString& path, const QByteArray& real, int fd,
                           qint64 original_size, qint64 new_size,
                           const std::vector<JournalSpan>& spans)
    : _path(path), _name(companion_path(real, "journal")) {
    Record r = record_of(fd, path, original_size, new_size);
    r.spans = spans;
    create(r);
}

WriteJournal::WriteJournal(const QString& path, const QByteArray& real, int fd,
                           qint64 original_size, qint64 new_size, CopyBack copy_back)
    : _path(path), _name(companion_path(real, "journal")) {
    Record r = record_of(fd, path, original_size, new_size);
    r.copy_back = true;
    r.spans.push_back(JournalSpan{copy_back.from, {}, {}});
    create(r);
}

void WriteJournal::create(const JournalRecord& r) {
    const QString& path = _path;
    const QByteArray bytes = encode(r);
    const QByteArray folder = _name.left(_name.lastIndexOf('/') + 1);
    // Unnamed until complete, where the file system allows: no reader ever finds half a one.
    bool unnamed = true;
    _fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (_fd < 0) {
        unnamed = false;
        _fd = ::open(_name.constData(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (_fd < 0 && errno == EEXIST)
            fail(busy_text(path));
    }
    if (_fd < 0 && no_room_for_a_journal(errno))
        return;
    if (_fd < 0)
        fail(QStringLiteral("cannot write beside '%1': %2").arg(path, errno_text(errno)));
    if (::flock(_fd, LOCK_EX) != 0 || !disk_io().write(_fd, bytes.constData(), bytes.size(), 0)) {
        const int err = errno;
        if (!unnamed)
            ::unlink(_name.constData());
        ::close(_fd);
        _fd = -1;
        if (no_room_for_a_journal(err))
            return;
        fail(QStringLiteral("cannot write beside '%1': %2").arg(path, errno_text(err)));
    }
    if (unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(_fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, _name.constData(), AT_SYMLINK_FOLLOW) !=
            0) {
            const int err = errno;
            ::close(_fd);
            _fd = -1;
            if (err == EEXIST)
                fail(busy_text(path));
            if (no_room_for_a_journal(err))
                return;
            fail(QStringLiteral("cannot write beside '%1': %2").arg(path, errno_text(err)));
        }
    }
}

WriteJournal::~WriteJournal() {
    if (_fd >= 0)
        ::close(_fd);
}

bool WriteJournal::sync() {
    return _fd < 0 || disk_io().sync_file(_fd);
}

void WriteJournal::remove() {
    if (_fd < 0)
        return;
    if (!disk_io().remove(_name.constData()))
        fail(QStringLiteral("cannot remove '%1': %2")
                 .arg(QFile::decodeName(_name), errno_text(errno)));
    ::close(_fd);
    _fd = -1;
}

void WriteJournal::discard() noexcept {
    try {
        remove();
    } catch (const std::exception&) {
    }
}

bool roll_back_interrupted_write(const QString& path, QString* problem) {
    // A write of this thread's commit group is not interrupted, only not made yet.
    CommitGroup::settle(path);
    // Every load asks, so the common case costs one lstat and one failed open: only a link
    // needs resolving, since a folder reached through links is still the same folder.
    QByteArray real = QFile::encodeName(path);
    // A load lists each folder once and knows most files have none (journal_census.h).
    if (JournalCensus* census = JournalCensus::current();
        census && census->rules_out_journal(real, HeldRead::holds_plain_file(path)))
        return true;
    struct stat lst {};
    if (::lstat(real.constData(), &lst) != 0)
        return true; // no file: what to say about that is the opener's
    if (S_ISLNK(lst.st_mode)) {
        try {
            real = written_path(path);
        } catch (const std::exception&) {
            return true; // a link to nothing: likewise
        }
    }
    const QByteArray name = companion_path(real, "journal");
    const int jfd = open_locked(name);
    if (jfd < 0) {
        if (errno == ENOENT || errno == ENAMETOOLONG) // a name too long never has one
            return true;
        if (problem)
            *problem = errno == EWOULDBLOCK ? busy_text(path)
                                            : QStringLiteral("cannot read '%1': %2")
                                                  .arg(QFile::decodeName(name), errno_text(errno));
        return false;
    }
    struct stat jst {};
    Record r;
    const bool whole = ::fstat(jfd, &jst) == 0 && decode(read_all(jfd, 0, jst.st_size), &r);
    const auto done = [&]() {
        ::unlink(name.constData());
        ::close(jfd);
        return true;
    };
    if (!whole)
        return done(); // the file was not touched yet
    // The journal stays for the next load to try again; the reason goes to the caller.
    const auto refuse = [&](const char* verb, int err) {
        ::close(jfd);
        if (problem)
            *problem = QStringLiteral("cannot %1 the interrupted save of '%2': %3")
                           .arg(QLatin1String(verb), path, errno_text(err));
        return false;
    };
    const int fd = ::open(real.constData(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 && errno == ENOENT)
        return done();
    if (r.copy_back) {
        const bool same = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == dev_t(r.dev) &&
                          st.st_ino == ino_t(r.ino);
        const bool ok = !same || finish_copy_back(fd, real, r);
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            return refuse("finish", err);
        HeldRead::reopen(path);
        return done();
    }
    const bool applies = fd >= 0 && ::fstat(fd, &st) == 0 && as_left_by_the_save(fd, r, st);
    if (fd >= 0 && !applies) {
        ::close(fd);
        return done(); // replaced or changed since: the old bytes no longer belong there
    }
    bool ok = fd >= 0;
    for (const JournalSpan& s : r.spans)
        ok = ok && write_all(fd, s.before.constData(), s.before.size(), s.at);
    ok = ok && ::ftruncate(fd, off_t(r.original_size)) == 0 && ::fdatasync(fd) == 0;
    const int err = errno;
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    if (!ok)
        return refuse("undo", err);
    HeldRead::reopen(path);
    return done();
}

#endif
