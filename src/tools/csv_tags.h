#pragma once

#include "text/tag_vocabulary.h"

#include "tools/csv_codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The rules of the tag backup to CSV and its restore, apart from any file or window: the
// proposed name, the columns, which cover images go beside the CSV and under which names,
// and how the rows of a CSV find their files again.

// A tag as the CSV knows it: name as the column order lists it, label as the column's header
// text, file tag key. The caller hands over the vocabulary (TAG_INFO) in its fixed order.
using CsvTagColumn = TagInfoEntry;

// ---- Export ----

struct CsvNameTags {
    QString albumartist;
    QString artist;
    QString album;
};
// "{artist}_{album}_backup.csv" with the parts the files agree on, "tags_backup.csv" when
// they agree on none; characters no file name may hold become "_".
QString build_csv_default_name(const std::vector<CsvNameTags>& files);

struct CsvColumns {
    QStringList header; // "No", "Filename", then the tag labels
    QStringList keys;   // the file tag keys of the tag columns, in header order
    QString error;      // a name in the column order that is not a tag
};
// The columns in the order the table shows them ("Filename" is always second).
CsvColumns csv_columns(const QStringList& tag_order, const std::vector<CsvTagColumn>& vocabulary);

// ".jpg" for JPEG bytes (FF D8), ".png" for all others.
QString csv_cover_extension(const QByteArray& bytes);

// "song" for "song.mp3": the name without its last extension (a leading dot starts no
// extension).
QString csv_base_name(const QString& file_name);

struct CsvCoverSource {
    QString filename;       // the audio file's name
    QByteArray fingerprint; // equal fingerprints mean equal bytes; empty: no cover
    QString extension;      // csv_cover_extension of its bytes
};

struct CsvCoverImage {
    QString name;       // file name in the CSV's folder
    int source = -1;    // index of the file whose bytes it holds
    int file_count = 0; // how many exported files it stands for
};

struct CsvCoverPlan {
    bool shared = false;
    std::vector<CsvCoverImage> images;
    // Images not written because a restore could not tell whose they are: several files
    // with different covers (or some without one) share the name, or the name is the CSV's
    // own or that of its shared image.
    QStringList left_out;
};

// One shared image only when every exported file has the same cover, so restoring the
// backup gives no cover to a file that had none. Otherwise one image per file with a cover,
// named after it, unless a restore would hand that image to another file as well.
CsvCoverPlan plan_csv_covers(const QString& csv_file_name,
                             const std::vector<CsvCoverSource>& files);

// What the export says in the status bar. `kept` are existing images the user chose not to
// replace; `left_out` come from the plan; `unreadable` are images whose cover could not be read.
struct CsvExportOutcome {
    int file_count = 0;
    QString csv_name;
    int images_written = 0;
    QStringList kept;
    QStringList left_out;
    QStringList unreadable;
};
QString csv_export_status(const CsvExportOutcome& outcome);

// The question asked once before existing image files are replaced.
QString csv_replace_question(const QStringList& existing);

// ---- Import ----

// The "No" of a row: a whole decimal number with optional white space around it and an
// optional sign. `text` is the number as it is reported ("07" gives "7"), however large.
struct CsvNumber {
    bool valid = false;
    QString text;
    std::optional<qint64> value; // none when it does not fit 64 bits
};
CsvNumber parse_csv_no(const QString& field);

struct CsvImportRow {
    int index = -1; // position of the file in the loaded list
    QString no;     // the number as reported
    QString filename;
    std::vector<std::pair<QString, QString>> tags; // file tag key -> text, column order
    QString cover_path;                            // empty: none
};

struct CsvImportPlan {
    enum class Problem { None, InvalidHeader, NoTagColumns };
    Problem problem = Problem::None;
    std::vector<std::pair<int, QString>> column_map; // column position -> file tag key
    QString shared_cover;                            // empty: none
    std::vector<CsvImportRow> matched;               // in file order
    QStringList skipped;                             // reasons, in file order
    int cover_count() const;
};

// Matches the rows of `table` (header first) to the loaded files by "No" and exact file
// name. Cover images are looked for beside `csv_path`. The rows of a file named by more than
// one row are all skipped.
CsvImportPlan plan_csv_import(const CsvTable& table, const QStringList& loaded_names,
                              const std::vector<CsvTagColumn>& vocabulary, const QString& csv_path);

// The message texts of the import.
QString csv_invalid_header_text();
QString csv_no_match_text(const QStringList& skipped);
QString csv_confirm_text(const CsvImportPlan& plan);
QString csv_import_errors_text(int success_count, const QStringList& errors);
QString csv_import_status(int success_count, int skipped_count, const QString& csv_name);
