#include "model/journal_census.h"

#include "model/written_path.h"

#include <QSet>

#ifndef _WIN32
#include <dirent.h>
#endif

namespace {
thread_local JournalCensus* active = nullptr;

const QByteArray JOURNAL_SUFFIX = QByteArrayLiteral(".corvanel-journal");
} // namespace

struct JournalCensus::Folder {
    std::once_flag listed;
    bool ok = false;
    QSet<QByteArray> plain_files; // names listed as regular files
    QSet<QByteArray> journaled;   // names whose journal was listed
};

JournalCensus::JournalCensus() = default;
JournalCensus::~JournalCensus() = default;

JournalCensus* JournalCensus::current() {
    return active;
}

JournalCensus::Scope::Scope(JournalCensus* census) : _outer(active) {
    active = census;
}

JournalCensus::Scope::~Scope() {
    active = _outer;
}

JournalCensus::Folder& JournalCensus::folder(const QByteArray& name) {
    const std::lock_guard<std::mutex> lock(_mutex);
    std::shared_ptr<Folder>& slot = _folders[name];
    if (!slot)
        slot = std::make_shared<Folder>();
    return *slot;
}

bool JournalCensus::rules_out_journal(const QByteArray& path, bool known_plain) {
#ifdef _WIN32
    Q_UNUSED(path);
    Q_UNUSED(known_plain);
    return false;
#else
    const int slash = path.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArrayLiteral(".") : path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty())
        return false;
    Folder& f = folder(dir);
    std::call_once(f.listed, [&] {
        DIR* d = ::opendir(dir.constData());
        if (!d)
            return;
        errno = 0;
        while (const dirent* e = ::readdir(d)) {
            const QByteArray entry(e->d_name);
            if (e->d_type == DT_REG)
                f.plain_files.insert(entry);
            // ".NAME.corvanel-journal" of any type counts: what it is, the full check finds out.
            if (entry.size() > 1 + JOURNAL_SUFFIX.size() && entry.startsWith('.') &&
                entry.endsWith(JOURNAL_SUFFIX))
                f.journaled.insert(entry.mid(1, entry.size() - 1 - JOURNAL_SUFFIX.size()));
            errno = 0;
        }
        f.ok = errno == 0; // a listing cut short proves nothing
        ::closedir(d);
    });
    // A long name's journal goes under a digest of it (written_path.h): only the full check
    // finds that.
    if (1 + name.size() + JOURNAL_SUFFIX.size() > COMPANION_NAME_MAX)
        return false;
    return f.ok && !f.journaled.contains(name) && (known_plain || f.plain_files.contains(name));
#endif
}
