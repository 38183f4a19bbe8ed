#include "model/in_place_write.h"

#include "model/disk_io.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail_errno(const char* what, const QString& path, int err) {
    throw std::runtime_error(
        QStringLiteral("%1 '%2': %3")
            .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(err)))
            .toStdString());
}

} // namespace

InPlaceWrite::~InPlaceWrite() {
#ifndef _WIN32
    if (fd >= 0)
        ::close(fd);
#endif
}

void InPlaceWrite::write() {
    DiskIo& io = disk_io();
    // A failed write is taken back here when it can be: the region inside the old content
    // gets its old bytes again, and whatever was appended is cut off.
    const auto give_up = [&](bool inside_touched) {
        const int err = errno;
        bool restored =
            !inside_touched || io.write(fd, before.constData(), before.size(), inside.at);
        restored = io.truncate(fd, old_size) && restored;
        if (restored && journal) // otherwise the journal puts the rest back on the next load
            journal->discard();
        fail_errno("cannot write", path, err);
    };
    // Latest first: bytes past the old end are invisible until the header that points at
    // them changes, and that header comes before them.
    for (const ByteRun& run : past_end) {
        if (!io.write(fd, run.bytes.constData(), run.bytes.size(), run.at))
            give_up(false);
        written += run.bytes.size();
    }
    if (!inside.bytes.isEmpty()) {
        if (!io.write(fd, inside.bytes.constData(), inside.bytes.size(), inside.at))
            give_up(true);
        written += inside.bytes.size();
    }
    if (new_size < old_size && !io.truncate(fd, new_size))
        fail_errno("cannot shorten", path, errno); // the journal puts the old content back
}

void InPlaceWrite::make_durable() {
    if (!disk_io().sync_data(fd))
        fail_errno("cannot write", path, errno); // the journal stays, and guards the file
}

void InPlaceWrite::finish() {
    if (journal)
        journal->remove();
    journal.reset();
#ifndef _WIN32
    const int f = fd;
    fd = -1;
    if (f >= 0 && ::close(f) != 0)
        fail_errno("cannot write", path, errno);
#endif
}

void InPlaceWrite::abandon() noexcept {
    if (journal)
        journal->discard();
    journal.reset();
}
