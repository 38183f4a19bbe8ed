#include "model/folder_walk.h"

#include "model/audio_paths.h"
#include "model/local_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// Listings in flight at once: a share answers several while each waits a round trip; on a
// local disk the extra threads find nothing to wait for and cost little.
constexpr int WALK_THREADS = 8;

struct FolderEntries {
    std::vector<std::pair<QString, QString>> files; // name as text, path
    QStringList folders;                            // in the order the system lists them
};

#ifdef Q_OS_WIN
FolderEntries list_folder(const QString& folder, bool) {
    FolderEntries out;
    const QDir dir(folder);
    if (!dir.isReadable())
        return out;
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    for (const QString& name : dir.entryList(QDir::Files | hidden, QDir::Unsorted))
        out.files.emplace_back(name, dir.filePath(name));
    for (const QFileInfo& sub :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Unsorted))
        if (!sub.isSymLink())
            out.folders << dir.filePath(sub.fileName());
    return out;
}
#else
enum class EntryKind { File, Folder, FolderLink };

// The type of `name` inside the open folder, without (`flags` AT_SYMLINK_NOFOLLOW) or through
// a link; 0 when it cannot be told. One look-up of the name in the open folder: a path from
// the root would cost a look-up of every folder on the way on a share that keeps nothing. The
// type of a name just listed cannot be stale, so the attributes that look-up brought back
// are good enough and no second question goes out for them.
mode_t entry_type(int dir_fd, const char* name, int flags) {
#ifdef AT_STATX_DONT_SYNC
    struct statx st;
    if (::statx(dir_fd, name, flags | AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0)
        return (st.stx_mask & STATX_TYPE) ? (st.stx_mode & S_IFMT) : 0;
#endif
    struct stat plain;
    return ::fstatat(dir_fd, name, &plain, flags) == 0 ? (plain.st_mode & S_IFMT) : 0;
}

// The listing says what an entry is, except for links and on file systems that do not say;
// those are asked, and a link is followed only when its name could make it a file found.
EntryKind entry_kind(int dir_fd, const char* name, int type, bool audio_name) {
    if (type == DT_UNKNOWN) {
        const mode_t mode = entry_type(dir_fd, name, AT_SYMLINK_NOFOLLOW);
        type = S_ISDIR(mode) ? DT_DIR : S_ISLNK(mode) ? DT_LNK : mode ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR)
        return EntryKind::Folder;
    // A link to a folder is neither walked (a cycle would never end) nor a file.
    if ((type == DT_LNK || type == DT_UNKNOWN) && audio_name &&
        S_ISDIR(entry_type(dir_fd, name, 0)))
        return EntryKind::FolderLink;
    return EntryKind::File;
}

struct Entry {
    QByteArray name;
    QString text;
    int type;
    EntryKind kind = EntryKind::File;
};

// Names to look up one by one, each a round trip on a share that does not give types in its
// listing: a big folder has them asked by a few threads at once.
constexpr int LOOKUPS_PER_THREAD = 64;
constexpr int LOOKUP_THREADS = 8;

void find_kinds(int dir_fd, std::vector<Entry>& entries) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next++) < entries.size();) {
            Entry& e = entries[i];
            e.kind = entry_kind(dir_fd, e.name.constData(), e.type, has_audio_extension(e.text));
        }
    };
    size_t asked = 0;
    for (const Entry& e : entries)
        asked += e.type == DT_UNKNOWN || e.type == DT_LNK;
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < std::min<size_t>(LOOKUP_THREADS, asked / LOOKUPS_PER_THREAD); ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers: this thread asks the rest.
    }
    work();
    for (std::thread& t : helpers)
        t.join();
}

// Read by bytes, since a name may not be valid UTF-8: such a name, or any name inside a folder
// whose own name is one, becomes a refused path, never the text of another file's name.
FolderEntries list_folder(const QString& folder, bool trust_types) {
    FolderEntries out;
    const QByteArray bytes = local_path_bytes(folder);
    DIR* dir = ::opendir(bytes.constData());
    if (!dir)
        return out;
    const int dir_fd = ::dirfd(dir);
    const bool folder_is_text = !is_refused_path(folder);
    const QDir text_dir(folder_is_text ? folder : QString());
    const QByteArray prefix = bytes.endsWith('/') ? bytes : bytes + '/';
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        entries.push_back(
            {name, QFile::decodeName(name), trust_types ? int(entry->d_type) : int(DT_UNKNOWN)});
    }
    find_kinds(dir_fd, entries);
    for (const Entry& e : entries) {
        if (e.kind == EntryKind::FolderLink)
            continue;
        const QString path = folder_is_text && local_bytes_round_trip(e.name)
                                 ? text_dir.filePath(e.text)
                                 : path_from_local_bytes(prefix + e.name);
        if (e.kind == EntryKind::Folder)
            out.folders << path;
        else
            out.files.emplace_back(e.text, path);
    }
    ::closedir(dir);
    return out;
}
#endif

// One folder of the tree: its audio files and its subfolders, filled by whichever worker
// listed it. The result is read off the finished tree, so the order does not depend on which
// worker was quicker.
struct Node {
    QString path;
    QStringList files;
    std::vector<std::unique_ptr<Node>> children;
};

class WalkRun {
public:
    WalkRun(bool sort_names, bool trust_types) : sort_names(sort_names), trust_types(trust_types) {}

    ~WalkRun() { stop(); }

    void start(Node* root, int threads) {
        pending.push_back(root);
        try {
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread to be had: the caller's thread lists what the started ones do not.
        }
    }

    // Waits for the tree, ticking; false when `tick` said stop.
    bool wait(const std::function<bool(int)>& tick, int tick_ms) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (pending.empty() && busy == 0)
                return true;
            if (workers.empty()) {
                Node* node = pending.back();
                pending.pop_back();
                lock.unlock();
                list(*node);
                lock.lock();
                continue;
            }
            if (!tick) {
                changed.wait(lock);
                continue;
            }
            changed.wait_for(lock, std::chrono::milliseconds(tick_ms));
            if (pending.empty() && busy == 0)
                return true;
            lock.unlock();
            const bool go_on = tick(found.load());
            lock.lock();
            if (!go_on)
                return false;
        }
    }

    void stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || !pending.empty() || busy == 0; });
            if (stopping || pending.empty())
                return;
            // The newest folder first keeps the list of waiting folders short in deep trees.
            Node* node = pending.back();
            pending.pop_back();
            ++busy;
            lock.unlock();
            list(*node);
            lock.lock();
            --busy;
            changed.notify_all();
        }
    }

    void list(Node& node) {
        FolderEntries entries = list_folder(node.path, trust_types);
        if (sort_names)
            std::stable_sort(
                entries.files.begin(), entries.files.end(),
                [](const auto& a, const auto& b) { return a.first.toUcs4() < b.first.toUcs4(); });
        for (const auto& [name, path] : entries.files)
            if (has_audio_extension(name))
                node.files << path;
        found += int(node.files.size());
        for (const QString& sub : entries.folders) {
            node.children.push_back(std::make_unique<Node>());
            node.children.back()->path = sub;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            pending.push_back(it->get());
    }

    const bool sort_names;
    const bool trust_types;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable changed; // a folder was queued or finished, or the run stops
    std::vector<Node*> pending;
    int busy = 0;
    bool stopping = false;
    std::atomic<int> found{0};
};

void collect(Node& node, QStringList& out) {
    out << node.files;
    for (const auto& child : node.children)
        collect(*child, out);
}

} // namespace

QStringList FolderWalk::run(const QString& folder) {
    stopped = false;
    Node root;
    root.path = folder;
    // Once before the first listing, so a caller can offer its Cancel however quick the walk.
    if (tick && !tick(0)) {
        stopped = true;
        return {};
    }
    {
        WalkRun walk(sort_names, trust_entry_types);
        walk.start(&root, threads > 0 ? threads : WALK_THREADS);
        if (!walk.wait(tick, std::max(1, tick_ms))) {
            stopped = true;
            return {};
        }
    }
    QStringList out;
    collect(root, out);
    return out;
}
