/*
 * Shortens long comments for display and tests a row's cells against the filter, where one
 * matching cell is enough.
 */
#include "model/table_text.h"

#include <QVector>

QString shown_tag_value(const QString& key, const QString& value) {
    // UTF-16 units are never fewer than characters, so 30 or less needs no conversion.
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
        if (cell.toLower().contains(lowered_filter))
            return true;
    return false;
}
