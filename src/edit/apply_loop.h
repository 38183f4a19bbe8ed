#pragma once

#include "model/audio_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The one loop through which every command that writes many files goes: a plan of per-file
// changes in; set, save and (optionally) load each file; error lines and counts out, in plan
// order. A failure of one file never stops the loop, and a file whose write failed is read back
// from disk, so no later command can write values the user was told had failed.
//
// The files are written on worker threads, one file by one thread from start to end, while
// the calling thread hands the results on in plan order and can stop the run between files.

// The cover part of a change. Only present when the cover is what changes: a plan without it
// leaves every picture of the file exactly as it is.
struct CoverEdit {
    std::optional<QByteArray> data; // none removes every picture; bytes become the only one
    // The kind written with the bytes (true JPEG, false PNG); none tells it from the bytes.
    // A dropped image file is taken for what its name says, as the single-file drop does.
    std::optional<bool> jpeg;
};

struct FileChange {
    FileChange() = default;
    FileChange(AudioFile* file, std::vector<std::pair<QString, QString>> tags = {},
               std::optional<CoverEdit> cover = std::nullopt,
               std::function<void(AudioFile&)> extra = {})
        : file(file), tags(std::move(tags)), cover(std::move(cover)), extra(std::move(extra)) {}

    AudioFile* file = nullptr;
    // File tag keys and values, set in this order ("" removes the tag).
    std::vector<std::pair<QString, QString>> tags;
    std::optional<CoverEdit> cover;
    // Extra in-memory steps run after the tags and the cover and before the save; a throw
    // (AudioFileError or any std::exception) fails this file like a failed save. Runs on a
    // worker thread: it may touch this file and nothing shared.
    std::function<void(AudioFile&)> extra;
    // A write of its own in place of the save (the RIFF INFO strip); throws like a failed
    // save. Runs on a worker thread, like `extra`.
    std::function<void(AudioFile&)> write;

    // Undo's conditions: for each entry of `tags`, the value the tag must hold now to be
    // written (what the undone write left there); a tag holding anything else was changed
    // since and is left as it is, with a note. Empty: no condition.
    std::vector<QString> only_if;
    // The same for the cover: the fingerprint it must have now ("" for none).
    std::optional<QByteArray> cover_only_if;
    // The values are stored forms (raw_tag), set back exactly with set_raw_tag.
    bool raw = false;
    // For changes computed from the loaded values (the tools' previews): a file that changed
    // on disk since it was loaded, in a tag this change sets (or in its cover, when it sets
    // that), is not written and fails with stale_file_text(). Without it such a file is read
    // again and the change written over it: only the tags the command changed are written
    // and the other program's values survive.
    bool refuse_stale = false;
};

// What one write changed in one file, in stored forms: the undo record of that file.
struct WrittenTag {
    QString key;
    QString before;
    QString after;
};

struct WrittenFile {
    AudioFile* file = nullptr;
    QString filepath;                       // after the write
    std::vector<WrittenTag> tags;           // only tags whose value changed, in plan order
    bool cover_changed = false;             // the write changed the cover
    std::optional<QByteArray> cover_before; // none: the file had no picture
    bool cover_before_known = true;         // false: it had one that could not be read
    QByteArray cover_before_fingerprint;
    QByteArray cover_after_fingerprint; // "" for none
    // The file had changed on disk since it was loaded and was read again first.
    bool refreshed = false;
    // Tags (and "cover") left as they are because they changed since (undo's conditions).
    QStringList left_alone;
};

struct ApplyOptions {
    int id3v2_version = 3;
    // Read each file again after a successful save, as most commands do.
    bool reload_after_save = true;
    // Called once with the plan's files in plan order before anything is changed in memory
    // or on disk: the place for the undo capture. Not called for an empty plan.
    std::function<void(const std::vector<AudioFile*>&)> before;
    // Called once per file after it was treated (done or failed), on the calling thread and
    // in plan order, for instance to keep the typing of the file in the editor after a failed
    // write.
    std::function<void(AudioFile&, bool ok)> after_each;
    // Worker threads: 0 for one per core, 1 to write every file on the calling thread.
    int jobs = 0;
    // Called on the calling thread before each result is handed on (`treated` files so far;
    // results come in groups, as files written in place are made durable together:
    // model/commit_group.h) and about every `tick_ms` while it waits for the next one; the place to
    // keep a window painting and to offer a Cancel. Returning false stops the run: no file is
    // started after that, the files already being written are finished and handed on, and the rest
    // are left untouched, in memory and on disk.
    std::function<bool(int treated, int total)> tick;
    int tick_ms = 20;
};

struct ApplyResult {
    std::vector<AudioFile*> done;   // in plan order
    std::vector<AudioFile*> failed; // read back from disk, so they hold what is written
    QStringList errors;             // "{file name}: {error text}", in the order they arose
    // Every treated file in plan order, for the row refresh.
    std::vector<AudioFile*> touched;
    // One per file in `done`, same order: what its write changed.
    std::vector<WrittenFile> written;
    // "{file name}: {what} changed since; left as it is", for undo's conditions.
    QStringList notes;
    int planned = 0;      // files in the plan
    bool stopped = false; // `tick` stopped the run; files past `touched` were not started
    int done_count() const { return int(done.size()); }
    bool ok() const { return errors.isEmpty(); }
};

ApplyResult apply_plan(const std::vector<FileChange>& plan, const ApplyOptions& options);

// One file's change as the loop writes it, on the calling thread: tags whose planned value
// the file already holds are left out, a file changed on disk since its load is read again
// (or refused, with `refuse_stale`), and what the write changed comes back. Throws
// AudioFileError (or any std::exception) like a failed save; the caller reads the file back.
WrittenFile write_change(const FileChange& change, const ApplyOptions& options);

// For a cover written outside the loop (the editor's own file): the cover as it stands
// before the write, then, once written, what the write changed.
WrittenFile before_cover_write(AudioFile& file);
void after_cover_write(WrittenFile& written);

// The text a refused stale file fails with.
QString stale_file_text();

// The status line after a write that found files changed on disk by another program since
// they were loaded, and wrote only the command's own changes over them; "" when none was.
QString changed_on_disk_note(const std::vector<WrittenFile>& written);

// Reads the file again, dropping what the object holds in memory. When the file cannot be
// read either (it is gone), the object stays as it is and a line on standard error says so.
void reread_from_disk(AudioFile& file);
