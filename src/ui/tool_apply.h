#pragma once

#include "edit/apply_loop.h"

#include <QString>

#include <vector>

class Corvanel;

// The window's side of writing a batch tool's plan: one undo record of the plan's files, with
// `undo_description` ("%1" becomes their count), is taken before anything changes; each file
// is saved with the ID3v2 version chosen now and, with `reload_after_save`, read again.
// Afterwards the row of every treated file is refreshed, and the tag editor shows its file as
// written, or, when that file failed, as it is on disk with the user's typing kept.
ApplyResult apply_tool_plan(Corvanel& window, const std::vector<FileChange>& plan,
                            const QString& undo_description, bool reload_after_save = true);
