#pragma once

// Every save reads its file through a few 64 KiB windows, renders the tag into growing
// buffers and frees all of it at its end. With glibc's defaults, freed memory at the top of
// a heap beyond 128 KiB goes back to the system every time, and the next file faults each
// of its pages in again: on a library of small tagged files that was half the time of a
// save. Called once at start-up by every program that saves files, it keeps a few MiB of
// freed memory per heap for the next file instead. Does nothing on other C libraries.
void keep_freed_memory_for_reuse();
