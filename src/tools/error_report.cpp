/*
 * Sets the first error straight after the header, so the header has to end with its own line
 * break.
 */
#include "tools/error_report.h"

QString error_report(const QString& header, const QStringList& errors, bool count_the_rest) {
    QString text = header + errors.mid(0, SHOWN_ERROR_LINES).join('\n');
    if (count_the_rest && errors.size() > SHOWN_ERROR_LINES)
        text += QString("\n... and %1 more errors").arg(errors.size() - SHOWN_ERROR_LINES);
    return text;
}
