#pragma once

#include <QString>

// How unlike a real title, artist or album name a text reads: 0 for plain ASCII, a little for
// each common letter of a script, much for what turns up when bytes are decoded in the wrong
// encoding (halfwidth katakana runs, rare ideographs, C1 controls, letters of two scripts
// inside one word, upper case after lower case inside a word). Only differences between the
// costs of readings of the same bytes mean something.
// `charsets` (Charset bits) names the character sets whose first level counts as common for
// ideographs and Hangul: the one of the encoding the text was read in, or all of them.
double text_cost(const QString& text, unsigned charsets = 15);
