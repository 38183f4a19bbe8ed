// The threaded walk against the one-thread walk it replaced, kept here as the reference: same
// files, same order, on folder layouts that exercise every rule of the walk.
#include "model/audio_paths.h"
#include "model/folder_walk.h"
#include "model/local_names.h"

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reference {

// Builds folder trees from short layout lines and compares the list FolderWalk returns with that
// of a plain recursive walk. The reference lists one folder at a time, puts out its audio files
// and then descends into its subfolders, so the order of the result is fixed by the sort setting
// and by readdir. Each layout runs with both sort settings, both entry-type settings and several
// thread counts. Afterwards locked folders must be unlocked before the tree is removed. A separate
// test stops a walk midway and then reuses the same object.
struct FolderEntries {
    std::vector<std::pair<QString, QString>> files;
    QStringList folders;
};

// Splits the entries of one folder into files and subfolders, both in readdir order. A folder that
// cannot be opened counts as empty, so the walk goes on with its siblings.
FolderEntries list_folder(const QString& folder) {
    FolderEntries out;
    const QByteArray bytes = local_path_bytes(folder);
    DIR* dir = ::opendir(bytes.constData());
    if (!dir)
        return out;
    // When the folder's own path is refused as text, the paths of its children are built from raw
    // bytes, even if their names are plain ASCII.
    const bool folder_is_text = !is_refused_path(folder);
    const QDir text_dir(folder_is_text ? folder : QString());
    const QByteArray prefix = bytes.endsWith('/') ? bytes : bytes + '/';
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray child = prefix + name;
        bool is_folder = entry->d_type == DT_DIR;
        // The entry type settles nothing for a link or an unknown type. lstat looks at the entry
        // itself, so only a real folder is descended into. stat follows links, and a link to a
        // folder is dropped, which also prevents endless loops. A link whose target is missing
        // fails both calls and stays a file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            if (::lstat(child.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                is_folder = true;
            else if (::stat(child.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        const QString text = QFile::decodeName(name);
        // The decoded name serves for sorting and for the extension, but it can lose bytes. The
        // path is made from text only if the name survives the round trip; otherwise it comes from
        // the raw bytes, so that it still leads to the file.
        const QString path = folder_is_text && local_bytes_round_trip(name)
                                 ? text_dir.filePath(text)
                                 : path_from_local_bytes(child);
        if (is_folder)
            out.folders << path;
        else
            out.files.emplace_back(text, path);
    }
    ::closedir(dir);
    return out;
}

// Appends the audio files of this folder before those of its subfolders. Only files are sorted;
// subfolders keep readdir order even when sort_names is set.
void walk(const QString& folder, bool sort_names, QStringList& out) {
    // The listing is complete and its handle closed before the recursion, so deep trees do not
    // pile up open folders.
    FolderEntries entries = list_folder(folder);
    // Compares code points, not UTF-16 units: U+1F3B5 begins with the unit D83C and would
    // otherwise sort before U+FF21. Stability matters when two byte names decode to the same text,
    // since they then keep readdir order.
    if (sort_names)
        std::stable_sort(
            entries.files.begin(), entries.files.end(),
            [](const auto& a, const auto& b) { return a.first.toUcs4() < b.first.toUcs4(); });
    for (const auto& [name, path] : entries.files)
        if (has_audio_extension(name))
            out << path;
    for (const QString& sub : entries.folders)
        walk(sub, sort_names, out);
}

QStringList audio_files(const QString& folder, bool sort_names) {
    QStringList out;
    walk(folder, sort_names, out);
    return out;
}

} // namespace reference

namespace {

// A layout line: "d NAME" a folder, "f NAME" a file, "l TARGET NAME" a symbolic link,
// "u NAME" a folder nobody may list. Names may hold \xff, which is not valid UTF-8.
void build(const QString& root, const QList<QByteArray>& layout) {
    const QByteArray base = local_path_bytes(root) + '/';
    for (const QByteArray& line : layout) {
        // Spaces separate the parts, so a name cannot contain one. Lines run in order, and a
        // folder must come before whatever lies in it.
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray path = base + parts.last();
        switch (line.at(0)) {
        case 'd':
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
            break;
        case 'f': {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0 && ::write(fd, "x", 1) == 1);
            ::close(fd);
            break;
        }
        case 'l':
            // The target is stored as written and resolved from the folder holding the link, so it
            // may be missing or point to the link itself.
            QVERIFY(::symlink(parts.at(1).constData(), path.constData()) == 0);
            break;
        case 'u':
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
            // The contents have to be made before the rights are taken away. They would show up in
            // the result if a walk got into the folder.
            QVERIFY(::mkdir((path + "/inner").constData(), 0755) == 0);
            ::close(::open((path + "/hidden.mp3").constData(), O_WRONLY | O_CREAT, 0644));
            QVERIFY(::chmod(path.constData(), 0) == 0);
            break;
        }
    }
}

// Gives the unreadable folders back their rights, so the workspace can be removed.
void unlock(const QString& root, const QList<QByteArray>& layout) {
    for (const QByteArray& line : layout)
        if (line.startsWith("u "))
            ::chmod((local_path_bytes(root) + '/' + line.mid(2)).constData(), 0755);
}

// QTemporaryDir removes by decoded names and so leaves the ones that are not UTF-8 behind.
void remove_tree(const QString& root) {
    ::nftw(
        local_path_bytes(root).constData(),
        [](const char* path, const struct stat*, int, struct FTW* at) {
            // Level 0 is the root, which is left for the workspace to remove. FTW_DEPTH hands over
            // the contents before their folder, so remove meets empty folders, and FTW_PHYS keeps
            // the traversal from following links such as the one to the parent.
            if (at->level > 0)
                ::remove(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

class TestFolderWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void same_as_before_data() {
        QTest::addColumn<QList<QByteArray>>("layout");
        QTest::addColumn<int>("expected"); // files found, so an empty result cannot pass
        // Five count: the extension is matched in any case, and a file named just .mp3 is
        // included, while y.mp3.txt is not.
        QTest::newRow("flat, mixed case, not audio")
            << QList<QByteArray>{"f b.mp3", "f B2.FLAC",   "f a.WaV", "f cover.jpg",
                                 "f x.M4a", "f y.mp3.txt", "f .mp3"}
            << 5;
        QTest::newRow("nested and hidden") << QList<QByteArray>{"d A",
                                                                "d A/deep",
                                                                "d A/deep/er",
                                                                "d .hid",
                                                                "f .hid/h.mp3",
                                                                "f A/same.mp3",
                                                                "f A/deep/d.m4a",
                                                                "f A/deep/er/e.wav",
                                                                "d B",
                                                                "f B/same.mp3",
                                                                "f .x.flac",
                                                                "d A/empty"}
                                           << 6;
        // The four are x.mp3, alias.flac, dangling.mp3 and self.mp3. A link is judged by its own
        // name, so alias.txt is left out although it leads to an mp3; loop.mp3 leads to a folder
        // and is skipped.
        QTest::newRow("links to files and folders, loops")
            << QList<QByteArray>{"d sub",
                                 "f sub/x.mp3",
                                 "l .. sub/loop",
                                 "l .. sub/loop.mp3",
                                 "l x.mp3 sub/alias.flac",
                                 "l x.mp3 sub/alias.txt",
                                 "l missing.mp3 sub/dangling.mp3",
                                 "l sub folder_link",
                                 "l self.mp3 self.mp3"}
            << 4;
        // An ordinary user gets a.mp3 and z.wav; root also gets both hidden.mp3 files.
        QTest::newRow("unreadable folders")
            << QList<QByteArray>{"d open", "f open/a.mp3", "u open/closed", "u shut", "f z.wav"}
            << -1; // root reads every folder, so the count depends on who runs it
        // Decoded as UTF-8, the first two names both hold U+FFFD and look alike, yet both files
        // must appear, each under its own path.
        QTest::newRow("names that are not UTF-8")
            << QList<QByteArray>{"f bad\xff.flac", "f bad\xef\xbf\xbd.flac",
                                 "d mu\xffsic",    "f mu\xffsic/a.mp3",
                                 "d mu\xffsic/in", "f mu\xffsic/in/b.wav",
                                 "f ok.mp3"}
            << 5;
        QList<QByteArray> wide;
        for (int d = 0; d < 30; ++d) {
            const QByteArray dir = "d" + QByteArray::number(d);
            wide << "d " + dir << "f " + dir + "/t" + QByteArray::number(30 - d) + ".mp3";
            for (int s = 0; s < d % 4; ++s) {
                const QByteArray sub = dir + "/s" + QByteArray::number(s);
                wide << "d " + sub << "f " + sub + "/a.flac"
                     << "f " + sub + "/B.flac";
            }
        }
        // Each of the 30 folders holds one mp3. The subfolder counts run 0, 1, 2, 3: seven rounds
        // of 6 make 42, folder 29 adds 1, and each of the 43 holds two files.
        QTest::newRow("many folders for many threads") << wide << 30 + 2 * 43;
        // Enough names in one folder that their look-ups are shared out.
        QList<QByteArray> big{"d big", "d big/x.mp3", "f big/x.mp3/in.wav", "l .. big/up.flac"};
        for (int i = 0; i < 400; ++i)
            big << "f big/" + QByteArray::number(i) + (i % 3 ? ".mp3" : ".txt");
        for (int i = 0; i < 20; ++i)
            big << "d big/sub" + QByteArray::number(i) << "l sub1 big/link" + QByteArray::number(i);
        // Of the numbers 0 to 399, 134 divide by 3 and become txt, leaving 266 mp3 files. The last
        // one is in.wav, inside a folder named x.mp3. The links all lead to folders and add
        // nothing.
        QTest::newRow("one big folder") << big << 267;
    }
    void same_as_before() {
        QFETCH(QList<QByteArray>, layout);
        QFETCH(int, expected);
        fixtures::Workspace ws;
        build(ws.root(), layout);
        for (const bool sort_names : {true, false}) {
            const QStringList before = reference::audio_files(ws.root(), sort_names);
            // A negative count means the row cannot state one; the comparison with the reference
            // still applies.
            if (expected >= 0)
                QCOMPARE(before.size(), expected);
            for (const bool trust_types : {true, false})
                for (const int threads : {1, 3, 8}) {
                    FolderWalk walk;
                    walk.sort_names = sort_names;
                    walk.trust_entry_types = trust_types;
                    walk.threads = threads;
                    // Compares order as well as content, so the thread count must not show in the
                    // result.
                    QCOMPARE(walk.run(ws.root()), before);
                    QVERIFY(!walk.stopped);
                }
        }
        // Has to come before remove_tree, which cannot list a folder without rights.
        unlock(ws.root(), layout);
        remove_tree(ws.root());
    }

    // A stop asked for while the walk runs gives nothing, not a part of the tree.
    void stop_gives_nothing() {
        fixtures::Workspace ws;
        QList<QByteArray> layout;
        for (int d = 0; d < 20; ++d) {
            layout << "d " + QByteArray::number(d);
            for (int f = 0; f < 100; ++f)
                layout << "f " + QByteArray::number(d) + "/" + QByteArray::number(f) + ".mp3";
        }
        build(ws.root(), layout);
        FolderWalk walk;
        walk.trust_entry_types = false; // a look-up per name: the walk outlasts the first tick
        walk.threads = 1;
        walk.tick_ms = 1;
        int ticks = 0;
        // Returns true twice and false on the third call, which asks for the stop. The count
        // checked below shows that no tick follows a refusal.
        walk.tick = [&](int) { return ++ticks < 3; };
        QVERIFY(walk.run(ws.root()).isEmpty());
        QVERIFY(walk.stopped);
        QCOMPARE(ticks, 3);
        // The same object runs again, so run must clear the stopped flag and leave nothing over
        // from the broken-off walk: 20 folders of 100 files give 2000.
        walk.tick = [](int) { return true; };
        QCOMPARE(walk.run(ws.root()).size(), 2000);
        QVERIFY(!walk.stopped);
    }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "test_folder_walk.moc"
