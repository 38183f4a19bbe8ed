/*
 * Both checks turn arbitrary fuzzer bytes into a call on the code under test and return an empty
 * string when the results agree with each other, or a message naming the contradiction. Rejected
 * input is an acceptable outcome, so a parse error or a failed match ends a check quietly. One
 * check sends CSV records through writing and a second read; the other splits its input into a
 * pattern and a file name and tests the values matched.
 */
#include "fuzz_checks.h"

#include "tools/csv_codec.h"
#include "tools/filename_pattern.h"

namespace fuzz_checks {

namespace {

// One line of a CSV export holding a lone empty field reads back as a blank line; both mean
// a row with nothing in it.
QStringList normalised(const QStringList& record) {
    // A null QString equals an empty one, so a record holding "" is reduced to an empty list too.
    return record == QStringList{QString()} ? QStringList() : record;
}

} // namespace

QString csv(const QByteArray& input) {
    const CsvTable table = parse_csv(input);
    if (!table.ok()) {
        if (!table.records.empty())
            return QStringLiteral("an error together with %1 records").arg(table.records.size());
        return QString();
    }
    // Written back the way an export writes, the records read back unchanged.
    QByteArray written = CSV_BOM;
    for (const QStringList& record : table.records)
        written += csv_record(record);
    const CsvTable again = parse_csv(written);
    if (!again.ok())
        return QStringLiteral("the written table does not read: ") + again.error;
    if (again.records.size() != table.records.size())
        return QStringLiteral("%1 records read back as %2")
            .arg(table.records.size())
            .arg(again.records.size());
    // The sizes were found equal above, so one index is valid in both tables.
    for (size_t i = 0; i < table.records.size(); ++i)
        if (normalised(again.records[i]) != normalised(table.records[i]))
            return QStringLiteral("record %1 reads back differently").arg(i);
    return QString();
}

QString filename_pattern(const QByteArray& input) {
    const int cut = input.indexOf('\n');
    // Without a newline the whole input is the pattern and the name stays empty; "ab\ncd" gives
    // cut 2, pattern "ab" and name "cd".
    const QString pattern = QString::fromUtf8(input.left(cut < 0 ? input.size() : cut));
    const QString name = cut < 0 ? QString() : QString::fromUtf8(input.mid(cut + 1));
    const QString stem = name_without_extension(name);

    const FilenamePattern compiled = compile_filename_pattern(pattern);
    std::optional<ValueMap> values = pattern_match(stem, compiled);
    if (!values)
        return QString();
    if (!compiled.usable())
        return QStringLiteral("a match for a pattern without placeholders");
    for (const auto& [key, value] : *values) {
        if (!compiled.names.contains(key))
            return QStringLiteral("a value for '%1', which the pattern does not name").arg(key);
        if (value != value.trimmed())
            return QStringLiteral("an untrimmed value '%1'").arg(value);
        // These results are dropped: the calls only have to survive whatever key was matched.
        placeholder_tag_key(key);
        placeholder_heading(key);
    }
    has_value(*values);
    for (const bool zero_pad : {true, false}) {
        // Each pass starts from a fresh copy, so padding from the first cannot leak into the
        // second.
        ValueMap treated = *values;
        apply_number_treatment(treated, zero_pad);
        for (const auto& [key, value] : treated)
            if ((key == QLatin1String("track") || key == QLatin1String("disc")) &&
                !value.isEmpty() && zero_pad && value.size() < 2)
                return QStringLiteral("'%1' not padded").arg(value);
    }
    return QString();
}

} // namespace fuzz_checks
