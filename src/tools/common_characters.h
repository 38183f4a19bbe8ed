#pragma once

#include <QChar>

// What the readability cost knows about single characters, built once from the legacy
// character sets themselves and from short lists of the letters titles use most.
enum CharacterRank {
    RANK_OTHER = 0,
    RANK_CHARSET_LEVEL1 = 1, // in the first-level (frequent) half of one of `charsets`
    RANK_FREQUENT = 2,       // among the few hundred ideographs or syllables used most
};

// The character sets whose first level counts; a reading in one legacy encoding is judged by
// that encoding's own first level, since any byte pair of that range decodes into it.
enum Charset : unsigned {
    CHARSET_GB2312 = 1,
    CHARSET_BIG5 = 2,
    CHARSET_JIS = 4,
    CHARSET_KSX1001 = 8,
    CHARSET_ALL = 15,
};

CharacterRank character_rank(char16_t c, unsigned charsets = CHARSET_ALL);
