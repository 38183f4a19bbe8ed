#pragma once

#include <QString>
#include <QStringList>

// Splits pasted text into lines at every line break a user's text may carry: LF, CR, CR LF,
// VT, FF, the separators 1C to 1E, NEL (85), and U+2028 and U+2029. A break at the very end
// does not start another line; empty lines in between are kept. Empty text gives no lines.
QStringList split_lines(const QString& text);
