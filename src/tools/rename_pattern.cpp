#include "tools/rename_pattern.h"

#include <QVector>

const std::vector<PresetPattern>& PRESET_PATTERNS() {
    static const std::vector<PresetPattern> presets = {
        {"{track} {title}", "Track# Title"},
        {"{track} - {title}", "Track# - Title"},
        {"{track} - {albumartist} - {title}", "Track# - AlbumArtist - Title"},
        {"{album} - {track} - {title}", "Album - Track# - Title"},
        {"{albumartist} - {album} - {track} - {title}", "AlbumArtist - Album - Track# - Title"},
    };
    return presets;
}

NameLimit platform_name_limit() {
#ifdef Q_OS_WIN
    return NameLimit::Utf16Units;
#else
    return NameLimit::Utf8Bytes;
#endif
}

const std::vector<RenamePlaceholder>& RENAME_PLACEHOLDERS() {
    static const std::vector<RenamePlaceholder> placeholders = {
        {"{track}", "tracknumber", true},  {"{disc}", "discnumber", true},
        {"{title}", "title", false},       {"{artist}", "artist", false},
        {"{album}", "album", false},       {"{albumartist}", "albumartist", false},
        {"{date}", "date", false},         {"{genre}", "genre", false},
        {"{composer}", "composer", false},
    };
    return placeholders;
}

namespace {

bool all_digits(const QString& text) {
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// Units of `text` in the measure of `limit`.
int name_units(const QString& text, NameLimit limit) {
    if (limit == NameLimit::Utf16Units)
        return text.size();
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate is written as the replacement character
        }
    }
    return bytes;
}

} // namespace

QString number_rule(const QString& stored, bool zero_pad) {
    const QString number = stored.section('/', 0, 0).trimmed();
    if (number.isEmpty() || !all_digits(number))
        return stored;
    if (zero_pad && number.size() < 2)
        return QString(2 - number.size(), '0') + number;
    return number;
}

QString replace_forbidden_chars(QString text) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // Control characters go the same way: a tab, a line break or an escape in a name breaks
    // shell scripts and listings, and Windows and network shares refuse them outright.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            c = '_';
    return text;
}

QString trim_name_ends(const QString& text) {
    const auto trimmed = [](QChar c) { return c == '.' || c == ' '; };
    int begin = 0;
    int end = text.size();
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString fit_name_length(const QString& text, const QString& extension, NameLimit limit) {
    // Most names are short: no UTF-16 unit takes more than three bytes of UTF-8, and code
    // points never outnumber units, so such a name fits every limit as it is.
    if ((text.size() + extension.size()) * 3 <= PLATFORM_NAME_UNITS)
        return text;
    const QVector<uint> code_points = text.toUcs4();
    const int allowed = MAX_FILENAME_LENGTH - extension.toUcs4().size();
    int keep = code_points.size();
    if (keep > allowed)
        keep = qMax(0, allowed);
    // Then whole characters come off the end until the platform accepts the name too.
    const int budget = PLATFORM_NAME_UNITS - name_units(extension, limit);
    QString cut = QString::fromUcs4(code_points.constData(), keep);
    if (name_units(cut, limit) > budget) {
        int units = 0;
        int fitting = 0;
        for (; fitting < keep; ++fitting) {
            const QString one = QString::fromUcs4(&code_points[fitting], 1);
            const int size = name_units(one, limit);
            if (units + size > budget)
                break;
            units += size;
        }
        keep = fitting;
        cut = QString::fromUcs4(code_points.constData(), keep);
    }
    if (keep == code_points.size())
        return text;
    return trim_name_ends(cut);
}

QString generate_filename(const std::function<QString(const QString& key)>& tag,
                          const QString& extension, const QString& pattern, bool zero_pad,
                          NameLimit limit) {
    QString text = pattern;
    for (const RenamePlaceholder& p : RENAME_PLACEHOLDERS()) {
        if (!text.contains(p.placeholder))
            continue;
        QString value = tag(p.key);
        if (value.isEmpty())
            return QString();
        if (p.number)
            value = number_rule(value, zero_pad);
        text.replace(p.placeholder, value);
    }
    text = fit_name_length(trim_name_ends(replace_forbidden_chars(text)), extension, limit);
    // Values of full stops and spaces alone ("...", " ") leave nothing of the name: the file
    // would be called by its extension alone, hidden, and every such file by the same name.
    if (text.isEmpty())
        text = QStringLiteral("_");
    return text + extension;
}
