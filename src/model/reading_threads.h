#pragma once

#include <QString>

// How many files to read at once. On a local disk reading is parsing, so one per core keeps
// every core busy; on a network share a read is mostly waiting for the server, so more reads
// in flight than cores shorten the wait, up to a bound that keeps the server and memory calm.
constexpr int MAX_WAITING_READS = 16;

// True when `path` lies on a file system that answers over a network or through a user-space
// server (NFS, SMB/CIFS, FUSE and the like); false when that cannot be told.
bool on_remote_file_system(const QString& path);

// Threads for reading `count` files that lie where `sample` does.
int reading_threads(const QString& sample, int count);
