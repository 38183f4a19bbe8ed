#include "model/file_commit.h"

#include "model/commit_group.h"
#include "model/disk_io.h"
#include "model/file_attributes.h"
#include "model/file_stamp.h"
#include "model/in_place_write.h"
#include "model/save_lock.h"
#include "model/save_stream.h"
#include "model/write_journal.h"
#include "model/written_path.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <QSaveFile>
#else
#include "model/descriptor_io.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

struct Span {
    qint64 from = 0;
    qint64 to = 0;
};

// Changed regions closer than this are written as one: a second write costs more than a
// page of unchanged bytes.
constexpr qint64 MERGE_GAP = 4096;

// Tags are compared in full on every save (a cover is most of them): whole blocks first.
constexpr qint64 COMPARE_BLOCK = 256;

// The offset of the first byte where `a` and `b` differ; `n` when none does.
qint64 first_difference(const char* a, const char* b, qint64 n) {
    qint64 i = 0;
    while (i + COMPARE_BLOCK <= n && std::memcmp(a + i, b + i, COMPARE_BLOCK) == 0)
        i += COMPARE_BLOCK;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Just past the last byte before `n` (and not before `from`) where `a` and `b` differ.
qint64 end_of_difference(const char* a, const char* b, qint64 from, qint64 n) {
    qint64 i = n;
    while (i - COMPARE_BLOCK >= from &&
           std::memcmp(a + i - COMPARE_BLOCK, b + i - COMPARE_BLOCK, COMPARE_BLOCK) == 0)
        i -= COMPARE_BLOCK;
    while (i > from && a[i - 1] == b[i - 1])
        --i;
    return i;
}

// Where the new content differs from the original, for content in which every original
// byte kept its offset: new bytes are compared with what they cover, so a tag that TagLib
// rendered in full but changed in one frame yields just the span from that frame on.
std::vector<Span> changed_spans(SaveStream& s) {
    std::vector<Span> spans;
    qint64 at = 0;
    for (const SaveStream::Piece& p : s.pieces()) {
        const qint64 end = at + p.length;
        if (!p.original()) {
            const qint64 inside_end = std::min(end, s.original_size());
            if (at < inside_end) {
                const QByteArray old = s.read_original(at, inside_end - at);
                const qint64 n = inside_end - at;
                const qint64 first =
                    first_difference(old.constData(), p.bytes.constData(), old.size());
                if (first < n) {
                    // Bytes the old file could not give count as changed.
                    const qint64 last =
                        old.size() < n
                            ? n
                            : end_of_difference(old.constData(), p.bytes.constData(), first, n);
                    spans.push_back(Span{at + first, at + last});
                }
            }
            if (end > s.original_size())
                spans.push_back(Span{std::max(at, s.original_size()), end});
        } else if (p.source != at) {
            spans.push_back(Span{at, end});
        }
        at = end;
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> merged;
    for (const Span& sp : spans) {
        if (!merged.empty() && sp.from - merged.back().to <= MERGE_GAP)
            merged.back().to = std::max(merged.back().to, sp.to);
        else
            merged.push_back(sp);
    }
    return merged;
}

// A kill can stop the program between two writes, and a reader then finds half of the
// change. Bytes past the old end are invisible until a header points at them, so they may
// go first; what lies inside the old content must change in one write, or not in place.
bool new_file_needed(SaveStream& s, const std::vector<Span>& spans) {
    if (s.moves_original())
        return true;
    int inside = 0;
    for (const Span& sp : spans)
        inside += sp.from < s.original_size() ? 1 : 0;
    return inside > 1;
}

} // namespace

bool needs_new_file(SaveStream& s) {
    return s.moves_original() || new_file_needed(s, changed_spans(s));
}

#ifdef _WIN32

// Without the POSIX calls this platform gets the plain safe form: the whole new content
// through a file that replaces the original.
CommitResult commit_save(SaveStream& s) {
    if (!s.changed())
        return CommitResult{};
    QSaveFile out(s.path());
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(s.path(), out.errorString()));
    for (qint64 at = 0; at < s.size(); at += 1 << 20) {
        const QByteArray chunk = s.read_at(at, 1 << 20);
        if (out.write(chunk) != chunk.size())
            fail(QStringLiteral("cannot write %1: %2").arg(s.path(), out.errorString()));
    }
    if (!out.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(s.path(), out.errorString()));
    return CommitResult{CommitKind::Replaced, s.size()};
}

#else

namespace {

QString errno_text(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void fail_errno(const char* what, const QString& path, int err = errno) {
    fail(QStringLiteral("%1 '%2': %3").arg(QLatin1String(what), path, errno_text(err)));
}

// Copies inside the kernel where it can (and shares blocks on file systems that allow it).
bool copy_range(int in, qint64 in_offset, int out, qint64 out_offset, qint64 length) {
    while (length > 0) {
        loff_t from = in_offset;
        loff_t to = out_offset;
        const ssize_t n = ::copy_file_range(in, &from, out, &to, size_t(length), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in_offset += n;
        out_offset += n;
        length -= n;
    }
    std::vector<char> buffer(size_t(std::min<qint64>(std::max<qint64>(length, 1), 1 << 20)));
    while (length > 0) {
        const ssize_t n =
            ::pread(in, buffer.data(), size_t(std::min<qint64>(length, qint64(buffer.size()))),
                    off_t(in_offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !write_all(out, buffer.data(), n, out_offset))
            return false;
        in_offset += n;
        out_offset += n;
        length -= n;
    }
    return true;
}

// Writes the new content from `from` on into `fd` at the same offsets.
bool write_content(SaveStream& s, int fd, qint64 from) {
    qint64 at = 0;
    const int original = s.original_file().handle();
    for (const SaveStream::Piece& p : s.pieces()) {
        const qint64 end = at + p.length;
        if (end > from) {
            const qint64 skip = std::max<qint64>(from - at, 0);
            const bool ok =
                p.original()
                    ? copy_range(original, p.source + skip, fd, at + skip, p.length - skip)
                    : write_all(fd, p.bytes.constData() + skip, p.length - skip, at + skip);
            if (!ok)
                return false;
        }
        at = end;
    }
    return true;
}

// Asks for the blocks a file is about to grow by, so that a full disk stops the save before
// anything is written. File systems that cannot say are simply written to.
bool reserve(int fd, qint64 from, qint64 length, bool keep_size) {
    if (length <= 0)
        return true;
    if (::fallocate(fd, keep_size ? FALLOC_FL_KEEP_SIZE : 0, off_t(from), off_t(length)) == 0)
        return true;
    return errno != ENOSPC && errno != EDQUOT;
}

qint64 first_change(SaveStream& s, const std::vector<Span>& spans) {
    qint64 first = spans.empty() ? s.size() : spans.front().from;
    if (s.size() < s.original_size())
        first = std::min(first, s.size());
    return first;
}

// The new content's file beside the original, under the one hidden name this program gives
// it for that file, and locked for as long as its save runs. Where the file system allows,
// it has no name until it is about to replace the original, so a save killed while writing
// it leaves nothing behind; a save killed between naming and renaming it leaves it, and the
// next save removes it (remove_leftover).
class TempFile {
public:
    TempFile(const QString& original, const QByteArray& real)
        : _original(original), _wanted(companion_path(real, "new")) {
        const QByteArray folder = _wanted.left(_wanted.lastIndexOf('/') + 1);
        _fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (_fd < 0) {
            _fd = ::open(_wanted.constData(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                         0600);
            if (_fd < 0 && errno == EEXIST)
                fail(busy_text(original));
            if (_fd >= 0)
                _path = _wanted;
        }
        if (_fd < 0)
            fail(QStringLiteral("cannot create a temporary file beside '%1': %2")
                     .arg(original, errno_text(errno)));
        // The lock lives on a second descriptor, so that closing the first to see its
        // error does not give the name up to another save before the rename.
        _lock = ::dup(_fd);
        if (_lock >= 0)
            (void)::flock(_lock, LOCK_EX);
    }
    ~TempFile() {
        if (_fd >= 0)
            ::close(_fd);
        if (!_kept && !_path.isEmpty())
            ::unlink(_path.constData());
        if (_lock >= 0)
            ::close(_lock);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int fd() const { return _fd; }
    QString path() const { return QFile::decodeName(_path); }
    // Gives an unnamed file its hidden name; false with errno set when that failed.
    bool name() {
        if (!_path.isEmpty())
            return true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(_fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, _wanted.constData(),
                     AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                fail(busy_text(_original));
            return false;
        }
        _path = _wanted;
        return true;
    }
    const char* native() const { return _path.constData(); }
    int close() {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd);
    }
    void keep() { _kept = true; }
    void remove() {
        if (!_path.isEmpty())
            (void)::unlink(_path.constData());
        _path.clear();
    }

private:
    QString _original;
    QByteArray _wanted;
    QByteArray _path;
    int _fd = -1;
    int _lock = -1;
    bool _kept = false;
};

// The entries of the folder `real` lies in, on disk.
bool sync_folder_of(const QByteArray& real) {
    const QByteArray folder = real.left(real.lastIndexOf('/') + 1);
    Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && disk_io().sync_file(fd.get());
}

// A save killed between naming its new file and renaming it leaves that file beside the
// original. Its name says whose it is; its lock says whether its save still runs.
void remove_leftover(const QString& path, const QByteArray& real, const struct stat& st) {
    const QByteArray name = companion_path(real, "new");
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return; // none (or unreadable: naming the new file then says what is wrong)
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        fail(busy_text(path));
    // A hard-linked file's new content waits there while it is copied back: when that was
    // cut short, it is the one whole copy, and the user was told where it is.
    if (st.st_nlink > 1)
        fail(QStringLiteral("'%1' holds the new content of an earlier save of '%2' that did not "
                            "finish; move it away or remove it, then save again")
                 .arg(QFile::decodeName(name), path));
    struct stat held {};
    struct stat named {};
    if (::fstat(fd.get(), &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        (void)::unlink(name.constData());
}

// The new content in full, in a temporary file that carries the original's owner, mode,
// extended attributes and flags (file_attributes.h) and is on disk before anyone can rename
// it or copy from it. False when the new file could not take all of those: the original's
// own inode must take the content then.
bool fill_temp(SaveStream& s, TempFile& tmp, const struct stat& st) {
    const QString& path = s.path();
    if (!reserve(tmp.fd(), 0, s.size(), false))
        fail_errno("not enough room to write", path);
    if (!write_content(s, tmp.fd(), 0))
        fail_errno("cannot write a new copy of", path);
    const bool kept = carry_over_attributes(s.original_file().handle(), tmp.fd(), st, path);
    if (::fsync(tmp.fd()) != 0)
        fail_errno("cannot write a new copy of", path);
    return kept;
}

constexpr qint64 PAGE = 4096; // the smallest page Linux uses

// `spans` hold at most one region inside the old content (new_file_needed). Takes `fd`.
std::unique_ptr<InPlaceWrite> plan_in_place(SaveStream& s, const std::vector<Span>& spans,
                                            const QByteArray& real, int fd) {
    auto w = std::make_unique<InPlaceWrite>();
    w->fd = fd;
    w->path = s.path();
    w->real = real;
    const QString& path = s.path();
    const qint64 old_size = w->old_size = s.original_size();
    w->new_size = s.size();
    // A long write can be cut short between two pages by a kill: the part past the old end
    // is written on its own, first, so the one write inside the old content stays short.
    Span inside{0, 0};
    std::vector<Span> past_end;
    for (const Span& sp : spans) {
        if (sp.from < old_size)
            inside = Span{sp.from, std::min(sp.to, old_size)};
        if (sp.to > old_size)
            past_end.push_back(Span{std::max(sp.from, old_size), sp.to});
    }
    const qint64 inside_length = inside.to - inside.from;
    w->inside = ByteRun{inside.from, s.read_at(inside.from, inside_length)};
    w->before = s.read_original(inside.from, inside_length);
    if (w->inside.bytes.size() != inside_length || w->before.size() != inside_length)
        fail_errno("cannot read", path);
    for (size_t i = past_end.size(); i-- > 0;) {
        const qint64 length = past_end[i].to - past_end[i].from;
        w->past_end.push_back(ByteRun{past_end[i].from, s.read_at(past_end[i].from, length)});
        if (w->past_end.back().bytes.size() != length)
            fail_errno("cannot read", path);
    }
    // The kernel finishes the copy of a page it has started even for a killed process, so a
    // single write within one page, with nothing past the old end or cut off, is whole or
    // not there at all: the common edit of a short tag needs no journal and its two extra
    // file operations (and no sync: a power cut leaves the old page or the new one).
    const bool one_page = past_end.empty() && s.size() == old_size && inside_length > 0 &&
                          inside.from / PAGE == (inside.to - 1) / PAGE;
    if (!one_page) {
        // What the writes change, so that a write cut short by a kill is taken back by the
        // next load (write_journal.h); what is written past the old end is cut off then.
        std::vector<JournalSpan> undo;
        if (inside_length > 0)
            undo.push_back(JournalSpan{inside.from, w->before, w->inside.bytes});
        if (s.size() < old_size)
            undo.push_back(
                JournalSpan{s.size(), s.read_original(s.size(), old_size - s.size()), {}});
        w->journal = std::make_unique<WriteJournal>(path, real, fd, old_size, s.size(), undo);
        if (w->journal->fd() < 0)
            w->journal.reset();
    }
    // A folder that takes no new file (a locked folder, a full disk) gets no journal: the
    // save still goes in place, as a save that fits always could there, and only a kill in
    // the middle of a write longer than a page can then cut it.
    if (!reserve(fd, old_size, s.size() - old_size, true)) {
        const int err = errno;
        w->abandon();
        fail_errno("not enough room to write", path, err);
    }
    return w;
}

CommitResult write_in_place(SaveStream& s, const std::vector<Span>& spans, const QByteArray& real,
                            int fd) {
    std::unique_ptr<InPlaceWrite> w = plan_in_place(s, spans, real, fd);
    const qint64 bytes =
        w->new_size > w->old_size || !w->inside.bytes.isEmpty()
            ? qint64(w->inside.bytes.size()) + std::max<qint64>(w->new_size - w->old_size, 0)
            : 0;
    // A run over many files makes them durable together (commit_group.h).
    if (CommitGroup* group = CommitGroup::current(); group && w->journal) {
        w->lock = std::make_unique<SaveLock>(s.path());
        group->add(std::move(w));
        return CommitResult{CommitKind::InPlace, bytes};
    }
    if (w->journal && !w->journal->sync()) {
        const int err = errno;
        w->abandon();
        fail_errno("cannot write beside", s.path(), err);
    }
    w->write();
    if (w->journal)
        w->make_durable();
    w->finish();
    return CommitResult{CommitKind::InPlace, w->written};
}

} // namespace

CommitResult commit_save(SaveStream& s) {
    const QString& path = s.path();
    if (!s.changed())
        return CommitResult{};
    // Through a symbolic link, the file it leads to is the one written, and the new file
    // goes beside it: renaming over the link would leave the target as it was.
    const QByteArray real = written_path(path);
    struct stat st {};
    if (::fstat(s.original_file().handle(), &st) != 0)
        fail_errno("cannot read", path);
    // The name must still lead to the file that was read, as it was read: writing over
    // anything else would mix two files, and a same-size rewrite by another program shows
    // only in its times. The save is made again on what the file holds now.
    disk_io().committing(real);
    const FileStamp now = stamp_of(real);
    if (!now.valid())
        fail_errno("cannot write", path);
    const FileStamp& read = s.read_stamp().valid() ? s.read_stamp() : now;
    if (now.dev != quint64(st.st_dev) || now.ino != quint64(st.st_ino) ||
        now.size != s.original_size() || now != read)
        throw ChangedWhileSaving(QStringLiteral("'%1' changed on disk while it was being saved")
                                     .arg(path)
                                     .toStdString());
    remove_leftover(path, real, st);
    if (const QString flags = write_forbidding_flags(s.original_file().handle()); !flags.isEmpty())
        fail(QStringLiteral("%1: '%2'").arg(flags, path));

    const std::vector<Span> spans = changed_spans(s);
    // A tag rendered again exactly as it stood: nothing to write, and no journal to make.
    if (spans.empty() && s.size() == s.original_size())
        return CommitResult{};
    if (!new_file_needed(s, spans)) {
        const int fd = ::open(real.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            fail_errno("cannot write", path);
        return write_in_place(s, spans, real, fd);
    }

    TempFile tmp(path, real);
    const bool replaceable = fill_temp(s, tmp, st) && st.st_nlink <= 1;
    if (!tmp.name())
        fail_errno("cannot write a new copy of", path);
    if (replaceable) {
        if (tmp.close() != 0)
            fail_errno("cannot write a new copy of", path);
        if (::rename(tmp.native(), real.constData()) != 0)
            fail_errno("cannot replace", path);
        tmp.keep(); // it is the file now
        return CommitResult{CommitKind::Replaced, s.size()};
    }

    // Hard links, or an owner, attribute or flag a new file could not keep: the same inode
    // takes the new content, from the first changed byte on.
    Descriptor fd(::open(real.constData(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail_errno("cannot write", path);
    if (!reserve(fd.get(), s.original_size(), s.size() - s.original_size(), true))
        fail_errno("not enough room to write", path);
    const qint64 from = first_change(s, spans);
    // A copy cut short would leave every name of the file torn: the journal says where the
    // whole new content is, so that the next load finishes the copy (write_journal.h). The
    // new file's name and the journal are on disk before the first byte is copied.
    WriteJournal journal(path, real, fd.get(), s.original_size(), s.size(), CopyBack{from});
    if (!sync_folder_of(real) || !journal.sync())
        fail_errno("cannot write beside", path);
    const bool copied =
        copy_range(tmp.fd(), from, fd.get(), from, s.size() - from) &&
        (s.size() >= s.original_size() || ::ftruncate(fd.get(), off_t(s.size())) == 0) &&
        ::fsync(fd.get()) == 0;
    if (!copied || fd.close() != 0) {
        const int err = errno;
        tmp.keep();
        fail(QStringLiteral("cannot write '%1' (%2); its complete new content is in '%3'")
                 .arg(path, errno_text(err), tmp.path()));
    }
    // The new file first: a journal without it says the copy was whole.
    tmp.remove();
    journal.remove();
    return CommitResult{CommitKind::WrittenBack, s.size() - from};
}

#endif
