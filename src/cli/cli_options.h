#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Walks the options at the front of a verb's arguments. They end at the first argument that
// does not start with "--", or just after a "--", so a file whose name starts with "--" can
// still be given. `take` handles the option at `args[*i]` and moves `*i` past any value it
// takes; on false (it has said why) the walk stops and false is returned. Otherwise `*files`
// gets the arguments after the options.
bool take_options(const QStringList& args, const std::function<bool(int* i)>& take,
                  QStringList* files);

// Arguments come as from arguments_from_argv: a name that is not valid UTF-8 is a refused path
// (model/local_names.h). An argument that is text, not a name, is read through shown_path.

// True, with the reason on standard error, for a refused path given where one file is named.
bool name_refused(const QString& path);

// The ID3v2 version an --id3v2 value names, 3 or 4; 0 for any other value.
int id3v2_version_named(const QString& value);
