/*
 * Sorts paths by a key made from the last component of each, so folders play no part in the order.
 * Each key is built once, before sorting, and two keys are compared part by part until one pair
 * differs.
 */
#include "model/natural_sort.h"

#include "text/table_text.h"

#include <QVector>

#include <algorithm>

namespace {

// The name after the last separator; a backslash separates only on Windows, elsewhere it
// is an ordinary character of a file name.
QString last_component(const QString& path) {
#ifdef Q_OS_WIN
    const int cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
#else
    const int cut = path.lastIndexOf('/');
#endif
    return cut < 0 ? path : path.mid(cut + 1);
}

// Code points rather than UTF-16 units, so characters outside the BMP sort after U+FFFF.
int compare_code_points(const QString& a, const QString& b) {
    const QVector<uint> ua = a.toUcs4();
    const QVector<uint> ub = b.toUcs4();
    const int n = std::min(ua.size(), ub.size());
    for (int i = 0; i < n; ++i)
        if (ua[i] != ub[i])
            return ua[i] < ub[i] ? -1 : 1;
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

int compare_numbers(const QString& a, const QString& b) {
    // Without leading zeros the longer number is the larger, so no conversion is needed and no
    // length can overflow: "9" comes before "10" by size, "19" before "20" by text.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace

NaturalSortKey natural_sort_key(const QString& path) {
    NaturalSortKey key;
    const QVector<uint> cps = full_lower(last_component(path)).toUcs4();
    QString text;
    QString digits;
    bool in_number = false;
    auto flush_number = [&] {
        int first = 0;
        // The last digit always stays, so "000" becomes "0" and "007" becomes "7", equal to a
        // plain 7.
        while (first < digits.size() - 1 && digits[first] == '0')
            ++first;
        key.parts.push_back({true, digits.mid(first)});
        digits.clear();
    };
    for (uint cp : cps) {
        const bool digit = QChar::category(cp) == QChar::Number_DecimalDigit;
        if (digit) {
            if (!in_number) {
                // The text goes in even when empty, which keeps text at even positions: "2a10"
                // gives "", 2, "a", 10, "".
                key.parts.push_back({false, text});
                text.clear();
                in_number = true;
            }
            // Digits of other scripts become ASCII here, so compare_numbers can compare them as
            // plain text.
            digits.append(QChar('0' + QChar::digitValue(cp)));
        } else {
            if (in_number) {
                flush_number();
                in_number = false;
            }
            text.append(QString::fromUcs4(&cp, 1));
        }
    }
    // A number at the end of the name is still pending and must go in before the closing text.
    if (in_number)
        flush_number();
    key.parts.push_back({false, text});
    return key;
}

int compare_natural(const NaturalSortKey& a, const NaturalSortKey& b) {
    const size_t n = std::min(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < n; ++i) {
        const auto& pa = a.parts[i];
        const auto& pb = b.parts[i];
        // Parts alternate text/number from a text start, so equal positions have equal kinds.
        const int c = pa.is_number ? compare_numbers(pa.text, pb.text)
                                   : compare_code_points(pa.text, pb.text);
        if (c != 0)
            return c;
    }
    // All shared parts are equal here: "a" has one part and "a1" has three, so "a" comes first.
    return a.parts.size() == b.parts.size() ? 0 : (a.parts.size() < b.parts.size() ? -1 : 1);
}

void natural_sort(QStringList& paths) {
    std::vector<std::pair<NaturalSortKey, QString>> keyed;
    keyed.reserve(paths.size());
    for (const QString& p : paths)
        keyed.emplace_back(natural_sort_key(p), p);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        return compare_natural(x.first, y.first) < 0;
    });
    // The pairs hold their own copies of the paths, so the list can be emptied and refilled.
    paths.clear();
    for (auto& k : keyed)
        paths << k.second;
}
