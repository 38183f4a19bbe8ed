/*
 * Turns a running count into track number texts, deciding on padding file by file.
 */
#include "tools/numbering.h"

QString track_number_text(qint64 number, bool zero_pad, bool m4a) {
    const QString plain = QString::number(number);
    if (zero_pad && !m4a && plain.size() < 2)
        return QString(2 - plain.size(), '0') + plain;
    return plain;
}

QStringList numbering_texts(const QStringList& extensions, const NumberingOptions& options) {
    QStringList texts;
    texts.reserve(extensions.size());
    // Counted in 64 bits, so adding the step for file after file does not overflow an int. Start 9
    // and step 1 give "09", "10".
    qint64 number = options.start;
    for (const QString& extension : extensions) {
        texts << track_number_text(number, options.zero_pad, extension == ".m4a");
        number += options.step;
    }
    return texts;
}

bool m4a_loses_padding(const QStringList& extensions, bool zero_pad) {
    return zero_pad && extensions.contains(".m4a");
}
