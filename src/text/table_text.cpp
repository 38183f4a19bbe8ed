#include "text/table_text.h"

#include <QVector>

#include <algorithm>
#include <iterator>

namespace {

constexpr uint kCapitalSigma = 0x03A3;

// Unicode's Case_Ignorable: these are passed over when looking for the letters around a sigma.
bool is_case_ignorable(uint c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    // Word_Break MidLetter, MidNumLet and Single_Quote.
    static const uint marks[] = {0x0027, 0x002E, 0x003A, 0x00B7, 0x0387, 0x055F,
                                 0x05F4, 0x2018, 0x2019, 0x2024, 0x2027, 0xFE13,
                                 0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A};
    return std::find(std::begin(marks), std::end(marks), c) != std::end(marks);
}

// Unicode's Cased: letters with case, and the few other characters that have a case
// (circled and Roman-numeral letters through their mappings, the ordinal indicators and the
// squared and circled capitals of the supplementary planes by name).
bool is_cased(uint c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        break;
    }
    if (QChar::toLower(c) != c || QChar::toUpper(c) != c)
        return true;
    return c == 0x00AA || c == 0x00BA || (c >= 0x1F130 && c <= 0x1F149) ||
           (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189);
}

// Final_Sigma: a cased letter before (case-ignorables skipped) and none after.
bool is_final_sigma(const QVector<uint>& cps, int i) {
    int j = i - 1;
    while (j >= 0 && is_case_ignorable(cps[j]))
        --j;
    if (j < 0 || !is_cased(cps[j]))
        return false;
    j = i + 1;
    while (j < cps.size() && is_case_ignorable(cps[j]))
        ++j;
    return j == cps.size() || !is_cased(cps[j]);
}

} // namespace

QString full_lower(const QString& text) {
    if (!text.contains(QChar(ushort(kCapitalSigma))))
        return text.toLower();
    // Every other mapping is context-free, so the runs between the sigmas lower on their own.
    const QVector<uint> cps = text.toUcs4();
    QString out;
    out.reserve(text.size());
    int run = 0;
    for (int i = 0; i <= cps.size(); ++i) {
        if (i < cps.size() && cps[i] != kCapitalSigma)
            continue;
        out += QString::fromUcs4(cps.constData() + run, i - run).toLower();
        if (i < cps.size())
            out += QChar(ushort(is_final_sigma(cps, i) ? 0x03C2 : 0x03C3));
        run = i + 1;
    }
    return out;
}

QString shown_tag_value(const QString& key, const QString& value) {
    if (key != QLatin1String("comment") || value.size() <= 30)
        return value;
    // Count characters, not UTF-16 units, so a surrogate pair is never split.
    const QVector<uint> cps = value.toUcs4();
    if (cps.size() <= 30)
        return value;
    return QString::fromUcs4(cps.constData(), 27) + "...";
}

bool cells_match_filter(const QStringList& cells, const QString& lowered_filter) {
    if (lowered_filter.isEmpty())
        return true;
    for (const QString& cell : cells)
        if (full_lower(cell).contains(lowered_filter))
            return true;
    return false;
}
