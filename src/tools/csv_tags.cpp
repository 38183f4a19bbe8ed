/*
 * Plans the export of tags and cover images to a CSV file and their import from one, and words the
 * messages for both. For an export, csv_columns() sets the columns and plan_csv_covers() chooses
 * the images and their names. For an import, plan_csv_import() matches the rows of a parsed table
 * to the loaded files and looks for images beside the CSV under those same names, so the naming in
 * the two plans has to change together. Nothing here writes a file: plans and texts are returned
 * for the caller to act on.
 */
#include "tools/csv_tags.h"

#include "tools/error_report.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Reasons quote text from the CSV; a cell of a million characters must not become a
// message box of a million characters.
constexpr int QUOTED_CELL_LIMIT = 100;

QString quoted_cell(const QString& text) {
    if (text.size() <= QUOTED_CELL_LIMIT)
        return text;
    // 97 characters and the three dots make 100 again, so no result is longer than the limit.
    return text.left(QUOTED_CELL_LIMIT - 3) + QStringLiteral("...");
}

// How many names a status message lists before it only counts the rest.
constexpr int LISTED_NAMES = 5;

// Seven names give the first five and " and 2 more".
QString listed(const QStringList& names) {
    QString text = names.mid(0, LISTED_NAMES).join(QStringLiteral(", "));
    if (names.size() > LISTED_NAMES)
        text += QString(" and %1 more").arg(names.size() - LISTED_NAMES);
    return text;
}

// Names that a case-insensitive file system takes for one.
QString folded(const QString& name) {
    return name.toCaseFolded();
}

} // namespace

// Artist and album each enter the name only when the files that have one all agree; files without
// one do not count against it. Artist "A/B" and album "X" give "A_B_X_backup.csv", two different
// albums leave "A_B_backup.csv", and with nothing in common the name is "tags_backup.csv".
QString build_csv_default_name(const std::vector<CsvNameTags>& files) {
    QSet<QString> artists, albums;
    for (const CsvNameTags& f : files) {
        const QString artist = f.albumartist.isEmpty() ? f.artist : f.albumartist;
        if (!artist.isEmpty())
            artists.insert(artist);
        if (!f.album.isEmpty())
            albums.insert(f.album);
    }
    QStringList parts;
    if (artists.size() == 1)
        parts << *artists.cbegin();
    if (albums.size() == 1)
        parts << *albums.cbegin();
    QString base = parts.isEmpty() ? QStringLiteral("tags") : parts.join('_');
    // Windows does not allow these characters in file names, and the slash would also split the
    // name into folders.
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        base.replace(c, QLatin1Char('_'));
    return base + QStringLiteral("_backup.csv");
}

// Header and keys grow together, so keys[i] belongs to header[i + 2], after "No" and "Filename".
// On an unknown name the columns gathered so far are returned along with the error, so `error` has
// to be checked before they are used.
CsvColumns csv_columns(const QStringList& tag_order, const std::vector<CsvTagColumn>& vocabulary) {
    CsvColumns columns;
    columns.header << QStringLiteral("No") << QStringLiteral("Filename");
    for (const QString& name : tag_order) {
        // Already placed as the second column above.
        if (name == QLatin1String("Filename"))
            continue;
        const CsvTagColumn* found = nullptr;
        for (const CsvTagColumn& column : vocabulary)
            if (column.name == name)
                found = &column;
        if (!found) {
            columns.error = QString("\"%1\" in the column order is not a tag").arg(name);
            return columns;
        }
        columns.header << found->label;
        columns.keys << found->key;
    }
    return columns;
}

// Looks only at the first two bytes of a JPEG; all other data, empty data included, is named .png.
QString csv_cover_extension(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8") ? QStringLiteral(".jpg") : QStringLiteral(".png");
}

// Leading dots belong to the name and do not start an extension: "song.mp3" gives "song" and
// ".a.mp3" gives ".a", but ".hidden" and "..a" stay whole. Export and import both build image
// names with this, so a change here would keep older images from being found.
QString csv_base_name(const QString& file_name) {
    const int dot = file_name.lastIndexOf('.');
    int first_other = 0;
    while (first_other < file_name.size() && file_name[first_other] == QLatin1Char('.'))
        ++first_other;
    if (dot <= 0 || dot < first_other)
        return file_name;
    return file_name.left(dot);
}

// Plans either one shared image for all files or one image per base name. Each planned image holds
// its name, the index of the file whose cover it takes and the number of files it serves.
CsvCoverPlan plan_csv_covers(const QString& csv_file_name,
                             const std::vector<CsvCoverSource>& files) {
    CsvCoverPlan plan;
    if (files.empty())
        return plan;
    const QString csv_base = csv_base_name(csv_file_name);
    bool all_same = true;
    // One file without a cover rules out the shared image, since a restore would give that image
    // to it too. A single file that has a cover counts as all the same.
    for (const CsvCoverSource& f : files)
        if (f.fingerprint.isEmpty() || f.fingerprint != files.front().fingerprint) {
            all_same = false;
            break;
        }
    if (all_same) {
        plan.shared = true;
        // "tags.csv" with JPEG covers gives "tags_cover.jpg", the name plan_csv_import() looks for
        // first.
        plan.images.push_back(
            {csv_base + QStringLiteral("_cover") + files.front().extension, 0, int(files.size())});
        return plan;
    }

    // A restore looks images up by base name alone, so files sharing one are decided
    // together: one image when they all have that same cover, none otherwise.
    QHash<QString, std::vector<int>> groups;
    // Keeps the base names in the order of the files, as a QHash has no order of its own to rely
    // on.
    QStringList order;
    for (int i = 0; i < int(files.size()); ++i) {
        // "Song.mp3" and "song.flac" share a key, because their images would overwrite each other
        // where letter case does not count.
        const QString key = folded(csv_base_name(files[size_t(i)].filename));
        auto it = groups.find(key);
        if (it == groups.end()) {
            order << key;
            it = groups.insert(key, {});
        }
        it->push_back(i);
    }
    // A restore would take an image of this base name for the shared one of every file.
    const QString shared_key = folded(csv_base + QStringLiteral("_cover"));
    const QString csv_key = folded(csv_file_name);
    for (const QString& key : order) {
        const std::vector<int>& members = groups[key];
        int first = -1;
        bool same = true;
        for (int i : members) {
            const QByteArray& fingerprint = files[size_t(i)].fingerprint;
            // A member without a cover makes the group unequal, as a restore by base name would
            // hand it the image of the others.
            if (fingerprint.isEmpty()) {
                same = false;
                continue;
            }
            if (first < 0)
                first = i;
            else if (fingerprint != files[size_t(first)].fingerprint)
                same = false;
        }
        // No member has a cover, so there is nothing to write and nothing to report as left out.
        if (first < 0)
            continue;
        const CsvCoverSource& source = files[size_t(first)];
        const QString name = csv_base_name(source.filename) + source.extension;
        // The last test keeps an image from overwriting the CSV itself, as when the CSV is saved
        // as "song.jpg" and song.mp3 has a JPEG cover.
        if (!same || key == shared_key || folded(name) == csv_key) {
            plan.left_out << name;
            continue;
        }
        plan.images.push_back({name, first, int(members.size())});
    }
    return plan;
}

QString csv_export_status(const CsvExportOutcome& outcome) {
    // The CSV name goes in last, so a "%1" within it is not taken for a marker.
    QString text = QString("Exported tags from %1 file(s) to %2")
                       .arg(outcome.file_count)
                       .arg(outcome.csv_name);
    if (outcome.images_written == 1)
        text += QStringLiteral(" (cover art: 1 file)");
    else if (outcome.images_written > 1)
        text += QString(" (cover art: %1 files)").arg(outcome.images_written);
    if (!outcome.kept.isEmpty())
        text += QString("; existing images not replaced: %1").arg(listed(outcome.kept));
    if (!outcome.left_out.isEmpty())
        text += QString("; cover images left out, as their names would mix up files: %1")
                    .arg(listed(outcome.left_out));
    if (!outcome.unreadable.isEmpty())
        text += QString("; cover art could not be read from: %1").arg(listed(outcome.unreadable));
    return text;
}

QString csv_replace_question(const QStringList& existing) {
    constexpr int shown = 10;
    QString text = QString("%1 image file(s) of these names already exist in the folder:\n%2")
                       .arg(existing.size())
                       .arg(existing.mid(0, shown).join('\n'));
    if (existing.size() > shown)
        text += QString("\n... and %1 more").arg(existing.size() - shown);
    return text + QStringLiteral("\n\nReplace them? With No, the CSV is written without them.");
}

// Accepts an optional sign and digits, with blanks around them, and gives the number in its
// shortest form: " +007 " becomes "7" and "-0" becomes "0". `valid` says that the text is a
// number, while `value` is filled only when it is short enough to convert.
CsvNumber parse_csv_no(const QString& field) {
    CsvNumber number;
    const QString text = field.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An empty cell or a sign alone is not a number.
    if (i == text.size())
        return number;
    // Compares with the plain digits, as QChar::isDigit() would also take those of other scripts.
    for (int k = i; k < text.size(); ++k)
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
            return number;
    // Stops before the last character, so "000" keeps one zero.
    while (i + 1 < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    const QString digits = text.mid(i);
    number.valid = true;
    if (digits == QLatin1String("0"))
        negative = false;
    number.text = negative ? QStringLiteral("-") + digits : digits;
    // Any 18 digits fit into 64 bits, whose largest value has 19. Longer numbers stay valid
    // without a value, and plan_csv_import() reports them as out of range.
    if (digits.size() <= 18)
        number.value = negative ? -digits.toLongLong() : digits.toLongLong();
    return number;
}

// Counts rows and not images: one shared cover restored to five files counts as 5.
int CsvImportPlan::cover_count() const {
    int count = 0;
    for (const CsvImportRow& row : matched)
        if (!row.cover_path.isEmpty())
            ++count;
    return count;
}

namespace {

// The first of "{base}.jpg", "{base}.jpeg", "{base}.png" in `dir` that exists.
QString find_image(const QDir& dir, const QString& base) {
    // The order decides when several exist: a .jpg is taken before a .png of the same base name.
    for (const char* extension : {".jpg", ".jpeg", ".png"}) {
        const QString path = dir.filePath(base + QLatin1String(extension));
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

namespace {

// Several rows for one file (a line copied, two backups joined) leave no way to tell which
// one the user meant: none of them is imported, and each is reported before anything is
// written, after the rows skipped for other reasons.
void drop_rows_of_one_file(CsvImportPlan& plan) {
    QHash<int, int> rows_per_file;
    for (const CsvImportRow& row : plan.matched)
        ++rows_per_file[row.index];
    // As many different files as rows means that no file occurs twice, so the plan stays as it is.
    if (rows_per_file.size() == int(plan.matched.size()))
        return;
    std::vector<CsvImportRow> kept;
    kept.reserve(plan.matched.size());
    for (CsvImportRow& row : plan.matched) {
        // Each row of such a file gets its own line, so two rows for No.3 add two entries that
        // both say "has 2 rows".
        const int rows = rows_per_file.value(row.index);
        if (rows > 1)
            plan.skipped << QString("No.%1: \"%2\" has %3 rows; none of them is imported")
                                .arg(row.no, row.filename)
                                .arg(rows);
        else
            kept.push_back(std::move(row));
    }
    plan.matched = std::move(kept);
}

} // namespace

// Checks the header first, then the tag columns, then row by row the number, its range and the
// file name. A header or column problem returns at once with nothing matched; a bad row only adds
// a reason to `skipped`, and the others go on.
CsvImportPlan plan_csv_import(const CsvTable& table, const QStringList& loaded_names,
                              const std::vector<CsvTagColumn>& vocabulary,
                              const QString& csv_path) {
    CsvImportPlan plan;
    const QStringList header = table.records.empty() ? QStringList() : table.records.front();
    // The match is exact, letter case included. It relies on parse_csv() having removed the
    // byte-order mark, which would otherwise be part of the first cell.
    if (header.size() < 2 || header[0] != QLatin1String("No") ||
        header[1] != QLatin1String("Filename")) {
        plan.problem = CsvImportPlan::Problem::InvalidHeader;
        return plan;
    }
    const QFileInfo csv_info(csv_path);
    const QDir dir = csv_info.absoluteDir();
    plan.shared_cover = find_image(dir, csv_base_name(csv_info.fileName()) + "_cover");

    // Columns whose label is not in the vocabulary are ignored. A label that occurs twice is
    // entered twice, and the row loop settles which one counts.
    for (int c = 2; c < header.size(); ++c)
        for (const CsvTagColumn& column : vocabulary)
            if (header[c] == column.label)
                plan.column_map.emplace_back(c, column.key);
    if (plan.column_map.empty()) {
        plan.problem = CsvImportPlan::Problem::NoTagColumns;
        return plan;
    }

    QHash<QString, QString> per_file_images; // base name -> image path ("" when none)
    for (size_t r = 1; r < table.records.size(); ++r) {
        const QStringList& row = table.records[r];
        // Blank lines and rows with a single field are passed over without an entry in `skipped`.
        if (row.size() < 2)
            continue;
        const CsvNumber number = parse_csv_no(row[0]);
        if (!number.valid) {
            plan.skipped << QString("Row \"%1\": invalid No").arg(quoted_cell(row[0]));
            continue;
        }
        // Numbers count from 1, so with three files loaded 1 to 3 pass. This has to come before
        // the value is narrowed to int and used as an index.
        if (!number.value || *number.value < 1 || *number.value > loaded_names.size()) {
            plan.skipped << QString("No.%1: out of range").arg(quoted_cell(number.text));
            continue;
        }
        const int index = int(*number.value - 1);
        const QString& loaded = loaded_names[index];
        // The number alone is not enough: if the list has changed since the export, it may point
        // to another file, whose tags would then be overwritten.
        if (row[1] != loaded) {
            plan.skipped << QString("No.%1: filename mismatch (\"%2\" in CSV vs \"%3\")")
                                .arg(number.text, quoted_cell(row[1]), loaded);
            continue;
        }
        CsvImportRow match;
        match.index = index;
        match.no = number.text;
        match.filename = loaded;
        for (const auto& [column, key] : plan.column_map) {
            // A tag missing at the end of a short row is left out of `tags`, unlike an empty cell,
            // which is entered as an empty text.
            if (column >= row.size())
                continue;
            // A later column of the same tag wins, in the place of the first.
            bool replaced = false;
            // With the columns Title, Artist, Title and the cells a, b, c the tags are Title c and
            // then Artist b.
            for (auto& tag : match.tags)
                if (tag.first == key) {
                    tag.second = row[column];
                    replaced = true;
                }
            if (!replaced)
                match.tags.emplace_back(key, row[column]);
        }
        if (!plan.shared_cover.isEmpty()) {
            match.cover_path = plan.shared_cover;
        } else {
            const QString base = csv_base_name(loaded);
            // Remembers misses as well, so song.mp3 and song.flac cost one search of the folder
            // between them.
            auto it = per_file_images.constFind(base);
            if (it == per_file_images.constEnd())
                it = per_file_images.insert(base, find_image(dir, base));
            match.cover_path = it.value();
        }
        plan.matched.push_back(std::move(match));
    }
    // Needs all rows to be read, since a second row for a file can come at any point. Counts taken
    // from `matched` afterwards leave the dropped rows out.
    drop_rows_of_one_file(plan);
    return plan;
}

QString csv_invalid_header_text() {
    return QStringLiteral(
        "Invalid CSV format.\n\nExpected header starting with: No, Filename, ...");
}

// Shows at most the first ten reasons, without a count of the rest.
QString csv_no_match_text(const QStringList& skipped) {
    QString text = QStringLiteral("No matching files found.");
    if (!skipped.isEmpty())
        text += QStringLiteral("\n\nSkipped:\n") + skipped.mid(0, 10).join('\n');
    return text;
}

QString csv_confirm_text(const CsvImportPlan& plan) {
    QString text = QString("Import tags to %1 file(s)?").arg(plan.matched.size());
    // With no covers to restore the sentence is left out rather than shown with a zero.
    if (const int covers = plan.cover_count())
        text += QString("\n\nCover art will also be restored for %1 file(s).").arg(covers);
    // The number includes the rows dropped because their file had several.
    if (!plan.skipped.isEmpty())
        text += QString("\n\n%1 row(s) will be skipped (filename mismatch or invalid).")
                    .arg(plan.skipped.size());
    return text;
}

QString csv_import_errors_text(int success_count, const QStringList& errors) {
    return error_report(QString("Imported tags to %1 file(s).\n\nErrors:\n").arg(success_count),
                        errors, false);
}

QString csv_import_status(int success_count, int skipped_count, const QString& csv_name) {
    // Skipped rows take the place of the CSV name: 3 and 2 give "Imported tags to 3 file(s), 2
    // skipped".
    if (skipped_count > 0)
        return QString("Imported tags to %1 file(s), %2 skipped")
            .arg(success_count)
            .arg(skipped_count);
    return QString("Imported tags to %1 file(s) from %2").arg(success_count).arg(csv_name);
}
