#pragma once

// What a new file that replaces another must carry over so that nothing but the content
// changes: owner and group, mode, extended attributes (ACLs are among them, as
// system.posix_acl_access and system.posix_acl_default) and the file flags of chattr that a
// program may set (no-dump, no-atime, synchronous writes, compression). A user who does not
// own a file cannot give a new file its owner, and a few attributes and flags are root's
// alone: where anything cannot be kept, the original's own inode must take the new content
// instead of being replaced (file_commit.h).

#include <QString>

#include <sys/stat.h>

// Gives `to` what `from` (described by `st`) has; false when something could not be kept
// exactly. Throws std::runtime_error naming `path` where the mode cannot be set at all.
bool carry_over_attributes(int from, int to, const struct stat& st, const QString& path);

// The flags that forbid every write to the file (chattr +i, +a): their name, or "".
QString write_forbidding_flags(int fd);

// What the user reads when `path` cannot be written, the refused call's errno `err` naming the
// cause: "Read-only file system: 'PATH'", "Immutable file (chattr +i): 'PATH'", "Input/output
// error: 'PATH'"; "Permission denied: 'PATH'" for the rest.
QString write_refusal(const QString& path, int err);
