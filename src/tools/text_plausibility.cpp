#include "tools/text_plausibility.h"

#include "tools/common_characters.h"

namespace {

enum Kind { ASCII, ASCII_LETTER, LATIN, CYRILLIC, GREEK, KANA, HALF_KANA, HAN, HANGUL, OTHER };

Kind kind_of(QChar c) {
    const ushort u = c.unicode();
    if (u < 0x80)
        return c.isLetter() ? ASCII_LETTER : ASCII;
    if (u >= 0xFF61 && u <= 0xFF9F)
        return HALF_KANA;
    if ((u >= 0x3041 && u <= 0x309F) || (u >= 0x30A0 && u <= 0x30FF))
        return KANA;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) ||
        (u >= 0xF900 && u <= 0xFAFF))
        return HAN;
    if (u >= 0xAC00 && u <= 0xD7A3)
        return HANGUL;
    if (!c.isLetter())
        return OTHER;
    switch (c.script()) {
    case QChar::Script_Latin:
        return LATIN;
    case QChar::Script_Cyrillic:
        return CYRILLIC;
    case QChar::Script_Greek:
        return GREEK;
    default:
        return OTHER;
    }
}

// Russian letters by how often they occur; the letters of the other Cyrillic alphabets are
// real text too, only less likely in a mis-decoding contest.
double cyrillic_cost(QChar c) {
    static const QString frequent = QString::fromUtf16(u"оеаинтсрвлкмдпуяыьгзб");
    static const QString middle = QString::fromUtf16(u"чйхжшюцщэфёъ");
    static const QString ukrainian = QString::fromUtf16(u"іїєґў");
    static const QString other = QString::fromUtf16(u"ђћљњџјѓќѕ");
    const QChar lower = c.toLower();
    if (frequent.contains(lower))
        return 0.3;
    if (ukrainian.contains(lower))
        return 0.5;
    if (middle.contains(lower))
        return 0.7;
    if (other.contains(lower))
        return 1.0;
    return 2.5;
}

double symbol_cost(QChar c) {
    const ushort u = c.unicode();
    if (u >= 0x80 && u < 0xA0)
        return 6; // C1 control: only ever a byte read as Latin-1
    if (u == 0xA0)
        return 2;
    // Marks that real titles use.
    static const QString usual = QString::fromUtf16(u"«»©®°·¡¿²³£¥‘’“”–—…€");
    if (usual.contains(c))
        return 1;
    if (u >= 0x3000 && u <= 0x303F)
        return 0.5; // ideographic space and punctuation
    if (u >= 0xFF01 && u <= 0xFF5E)
        return 0.8; // fullwidth forms
    static const QString decorations = QString::fromUtf16(u"★☆♪♫♡♥※→←↑↓○●◎◇◆□■△▲▽▼〜～・");
    if (decorations.contains(c))
        return 1;
    if (u < 0x100)
        return u >= 0xBC && u <= 0xBE ? 2 : 3; // fractions; ¤ ¦ ¨ ª ¬ ¯ ± µ ¶ ¸ ¹ º § ¢ × ÷
    if (u >= 0x2000 && u <= 0x206F)
        return 3; // "ƒ", "‹", "†"... of Windows-1252 land in this block
    return 2.5;
}

double character_cost(QChar c, Kind kind, unsigned charsets) {
    switch (kind) {
    case ASCII:
    case ASCII_LETTER:
        return 0;
    case LATIN:
        return 1.5;
    case CYRILLIC:
        return cyrillic_cost(c);
    case GREEK:
        return 1.5;
    case KANA: {
        static const QString archaic = QString::fromUtf16(u"ゎゐゑヮヰヱヵヶゕゖ゛゜ゝゞヽヾ");
        return archaic.contains(c) ? 1.5 : 0.3;
    }
    case HALF_KANA:
        return 2.5;
    case HAN:
    case HANGUL: {
        const CharacterRank rank = character_rank(c.unicode(), charsets);
        if (rank == RANK_FREQUENT)
            return 0.2;
        if (rank == RANK_CHARSET_LEVEL1)
            return 0.8;
        return kind == HAN ? 2.5 : 3;
    }
    case OTHER:
        return c.isLetter() ? 2.5 : symbol_cost(c);
    }
    return 3;
}

bool is_continuation_sign(QChar c) {
    const ushort u = c.unicode();
    if (u >= 0x80 && u <= 0xBF)
        return true;
    static const QString cp1252 = QString::fromUtf16(u"€‚ƒ„…†‡ˆ‰‹‘’“”•–—˜™›");
    return cp1252.contains(c);
}

bool is_foreign_letter(Kind k) {
    return k == CYRILLIC || k == GREEK || k == KANA || k == HALF_KANA || k == HAN || k == HANGUL;
}

bool is_word_letter(Kind k) {
    return k == ASCII_LETTER || k == LATIN || k == CYRILLIC || k == GREEK;
}

// What two neighbours cost together beyond their own costs.
double pair_cost(QChar a, Kind ka, QChar b, Kind kb) {
    double cost = 0;
    if (ka == LATIN && kb == LATIN)
        cost += 1; // Western words seldom put two accented letters side by side
    const bool any_non_ascii = ka > ASCII_LETTER || kb > ASCII_LETTER;
    if (any_non_ascii && a.isLower() && b.isUpper() && is_word_letter(ka) && is_word_letter(kb))
        cost += 2.5;
    if (ka != kb && is_word_letter(ka) && is_word_letter(kb) &&
        !((ka == ASCII_LETTER && kb == LATIN) || (ka == LATIN && kb == ASCII_LETTER)))
        cost += 3; // one word in two alphabets
    // A capital of Latin-1's upper half followed by a sign whose byte is 0x80-0xBF is how a
    // two-byte UTF-8 sequence reads ("Ã©", "Ã¼", "Ã€").
    if (a.unicode() >= 0xC0 && a.unicode() <= 0xDF && kb == OTHER && is_continuation_sign(b))
        cost += 2.5;
    // Russian never puts a hard or soft sign or "ы" after a vowel or at the start of a word.
    static const QString signs = QString::fromUtf16(u"ъьы");
    static const QString vowels = QString::fromUtf16(u"аеёиоуыэюяіїє");
    if (kb == CYRILLIC && signs.contains(b.toLower()) &&
        (ka != CYRILLIC || vowels.contains(a.toLower())))
        cost += 2;
    const bool cjk_a = ka == HAN || ka == HANGUL || ka == KANA || ka == HALF_KANA;
    const bool cjk_b = kb == HAN || kb == HANGUL || kb == KANA || kb == HALF_KANA;
    if ((cjk_a && kb == ASCII_LETTER) || (ka == ASCII_LETTER && cjk_b))
        cost += 1;
    if ((cjk_a && is_word_letter(kb) && kb != ASCII_LETTER) ||
        (cjk_b && is_word_letter(ka) && ka != ASCII_LETTER))
        cost += 3;
    return cost;
}

} // namespace

double text_cost(const QString& text, unsigned charsets) {
    double cost = 0;
    bool seen[OTHER + 1] = {};
    Kind previous = ASCII;
    QChar previous_char;
    int han = 0;
    int run = 0;       // length of the current run of letters of a script other than Latin
    int lone_runs = 0; // such runs of one letter
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const Kind kind = kind_of(c);
        seen[kind] = true;
        han += kind == HAN;
        if (is_foreign_letter(kind)) {
            ++run;
        } else {
            lone_runs += run == 1;
            run = 0;
        }
        cost += character_cost(c, kind, charsets);
        if (i > 0)
            cost += pair_cost(previous_char, previous, c, kind);
        previous = kind;
        previous_char = c;
    }
    lone_runs += run == 1;
    // Western words with one or two accented letters read in a CJK or Cyrillic code page give
    // a single foreign letter among Latin words.
    if (seen[ASCII_LETTER]) {
        cost += 2.5 * lone_runs;
        if (seen[CYRILLIC] || seen[GREEK])
            cost += 1.5;
    }
    // Families of writing in one value beyond the first: a title is written in one.
    const bool cjk = seen[HAN] || seen[KANA] || seen[HANGUL] || seen[HALF_KANA];
    const int families = int(seen[LATIN]) + int(seen[CYRILLIC]) + int(seen[GREEK]) + int(cjk);
    if (families > 1)
        cost += 4 * (families - 1);
    if (seen[HANGUL] && (seen[KANA] || seen[HALF_KANA]))
        cost += 4;
    if (seen[HANGUL])
        cost += han; // Korean titles seldom mix in ideographs
    if (seen[KANA] && seen[HALF_KANA])
        cost += 3;
    return cost;
}
