#pragma once

#include <QString>

// Plain-text replacement as the find-and-replace tool does it: the find text is matched as it
// stands (no pattern syntax), occurrences are taken from left to right without overlap, and
// the replacement is inserted literally ("\1" and "$1" stay as typed).
//
// Without letter case, a stretch of the value matches when its characters, each lower-cased
// on its own by the full Unicode mapping, spell the lower-cased find text. Positions always
// come from the value itself, never from a lower-cased copy: a letter whose lower-case form
// is longer (U+0130 becomes "i" + U+0307) cannot shift the stretch that is replaced, and a
// match has to cover whole characters of the value.
//
// An empty find text matches nothing: the value comes back unchanged.
QString replace_text(const QString& value, const QString& find, const QString& replacement,
                     bool case_sensitive);
