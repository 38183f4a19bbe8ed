#pragma once

#include "edit/apply_loop.h"
#include "model/audio_file.h"
#include "tools/csv_tags.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The tag backup to CSV and its restore on real files, shared by the window and the
// command line: what is written where, and the plan of changes an import hands to the
// apply loop. Questions and reports stay with the caller.

// The tag vocabulary the CSV rules take: TAG_INFO itself.
std::vector<CsvTagColumn> csv_vocabulary();
std::vector<CsvNameTags> csv_name_tags(const std::vector<AudioFile*>& files);

// ---- Export ----

// Everything an export will write, worked out before anything is written.
struct CsvExportJob {
    QString csv_path;
    QByteArray csv_bytes; // byte-order mark, header and one record per file
    int file_count = 0;
    CsvCoverPlan covers;
    std::vector<QByteArray> image_bytes; // per planned image
    QStringList existing;                // planned image names already in the folder
    QStringList unreadable;              // files whose cover could not be read
    QString error;                       // the export cannot be done at all
};
CsvExportJob prepare_csv_export(const std::vector<AudioFile*>& files, const QStringList& tag_order,
                                const QString& csv_path);

struct CsvExportDone {
    QStringList written; // image names, in plan order
    CsvExportOutcome outcome;
    QString error; // what was written before it stays
};
// Writes the CSV (replacing a file of that name) and then the images. Existing images are
// replaced only with `replace_existing`; an image file that appears meanwhile is never
// replaced.
CsvExportDone write_csv_export(const CsvExportJob& job, bool replace_existing);

// ---- Import ----

struct CsvImportWork {
    std::vector<FileChange> changes; // matched rows in order
    // "{file name}: {reason}" for rows whose cover image could not be used; their tags are
    // imported all the same.
    QStringList cover_errors;
};
// Reads the cover images the plan names. A file whose cover already has these bytes gets
// no cover change, so its pictures stay exactly as they are.
CsvImportWork csv_import_changes(const CsvImportPlan& plan, const std::vector<AudioFile*>& loaded);
