#pragma once

#include <QString>
#include <QStringList>

// Track numbers counted through a list of files: start, step and optional leading zeros.

struct NumberingOptions {
    int start = 1; // 1 to 9999
    int step = 1;  // 1 to 100
    bool zero_pad = true;
};

// The track number text of one file: two digits at least with `zero_pad`, except for M4A
// files, which store the number as an integer and would lose the zero.
QString track_number_text(qint64 number, bool zero_pad, bool m4a);

// The new track numbers of files with these extensions (lower case, with the dot), in order.
// The numbers have no upper bound; only start and step are limited.
QStringList numbering_texts(const QStringList& extensions, const NumberingOptions& options);

// Whether zero-padding is asked for and an M4A file among these extensions will not keep it.
bool m4a_loses_padding(const QStringList& extensions, bool zero_pad);
