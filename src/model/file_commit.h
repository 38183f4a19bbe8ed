#pragma once

// Puts the new content of a SaveStream on disk, keeping the file's identity (inode, hard
// links, mode, owner and group) and never leaving a half-moved file behind:
//
// - When every byte of the original keeps its offset (only overwrites and appends) and the
//   bytes that really differ inside the old content form one region, they are written in
//   place: the bytes past the old end first (invisible until a header points at them),
//   then that region in one write. The audio is never written. A kill stops a write
//   between two pages, so the bytes about to change go first to a hidden journal beside the
//   file (where its folder takes new files); the next load or save of a file whose save was
//   killed half-way puts the old bytes back (write_journal.h). The journal is synced before
//   the file is written, and removed only once the file's new bytes are synced, so a power
//   cut cannot leave a torn file either (in_place_write.h); a run over many files syncs them
//   in groups (commit_group.h). A single write inside one page cannot be cut and needs
//   neither journal nor sync: the common edit of a short tag costs no wait for the disk.
// - Otherwise (the audio moves, or two separate regions of the old content change, which
//   no single write could make at once) the whole new content goes to a temporary file in
//   the same folder (the unchanged ranges copied inside the kernel), which takes over mode,
//   owner and group, is synced to disk and renamed over the original: the file on disk is
//   always either the old or the new one.
// - A file with more than one hard link cannot be renamed over without cutting the other
//   names off, and a new file cannot always keep the original's owner, extended attributes
//   or chattr flags (file_attributes.h). Then the new content is finished and synced in the
//   temporary file first, then copied back over the original from the first changed byte
//   on, under a journal that lets the next load finish a copy cut short (write_journal.h),
//   synced, and only then are the temporary file and the journal removed.
// - A name that is a symbolic link (or a chain of them) is written where it leads
//   (written_path.h): the real file changes, any new file goes beside it, and the link
//   stays a link.
//
// The save holds the file's lock (save_lock.h) from its read to its commit; a commit that
// finds the file changed since the read (identity, size, modification or change time)
// throws ChangedWhileSaving and writes nothing, so that the save is made again.
//
// Throws std::runtime_error with a reason a user can act on; on failure the original is
// as it was and no temporary file is left (the one exception being a failed copy-back,
// described in the message).

#include <QString>

class SaveStream;

enum class CommitKind {
    Unchanged,   // nothing differed
    InPlace,     // changed bytes overwritten, the file may have grown or shrunk at its end
    Replaced,    // new file renamed over the old one
    WrittenBack, // new content copied back over the original (hard links, owner, attributes)
};

struct CommitResult {
    CommitKind kind = CommitKind::Unchanged;
    qint64 bytes_written = 0; // to the original (in place) or to the new file
};

CommitResult commit_save(SaveStream& stream);

// True when commit_save will write a new file: the audio moves, or the change inside the
// old content cannot be made in one write. Callers leave room for the next edit then.
bool needs_new_file(SaveStream& stream);

// The room left behind a tag or metadata block whenever the audio has to move anyway, so
// that the next edit of the same file fits in place.
constexpr int ROOM_AFTER_MOVE = 4096;
