#include "edit/csv_exchange.h"

#include "model/cover_image.h"
#include "model/file_replace.h"
#include "model/image_file_read.h"
#include "text/tag_vocabulary.h"
#include "tools/csv_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

std::vector<CsvTagColumn> csv_vocabulary() {
    return TAG_INFO();
}

std::vector<CsvNameTags> csv_name_tags(const std::vector<AudioFile*>& files) {
    std::vector<CsvNameTags> out;
    out.reserve(files.size());
    for (const AudioFile* f : files)
        out.push_back({f->get_tag("albumartist"), f->get_tag("artist"), f->get_tag("album")});
    return out;
}

namespace {

// Anything standing at the name counts, a link that leads nowhere included: following links,
// such a name looks free, and creating the image there fails only after the CSV is written.
bool name_taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

CsvExportJob prepare_csv_export(const std::vector<AudioFile*>& files, const QStringList& tag_order,
                                const QString& csv_path) {
    CsvExportJob job;
    job.csv_path = csv_path;
    job.file_count = int(files.size());
    const CsvColumns columns = csv_columns(tag_order, csv_vocabulary());
    if (!columns.error.isEmpty()) {
        job.error = columns.error;
        return job;
    }

    // Every cover is read before anything is written; files of one album mostly share
    // theirs, so each distinct cover is read once and held once.
    QHash<QByteArray, QByteArray> bytes_by_fingerprint;
    std::vector<CsvCoverSource> sources;
    sources.reserve(files.size());
    for (const AudioFile* f : files) {
        CsvCoverSource source{f->filename, {}, {}};
        if (f->has_cover()) {
            const QByteArray fingerprint = f->cover_fingerprint();
            auto known = bytes_by_fingerprint.constFind(fingerprint);
            if (known == bytes_by_fingerprint.constEnd()) {
                const auto data = f->get_cover_art_data();
                if (data && !data->isEmpty())
                    known = bytes_by_fingerprint.insert(fingerprint, *data);
                else if (!data)
                    job.unreadable << f->filename;
            }
            if (known != bytes_by_fingerprint.constEnd()) {
                source.fingerprint = fingerprint;
                source.extension = csv_cover_extension(known.value());
            }
        }
        sources.push_back(std::move(source));
    }
    job.covers = plan_csv_covers(QFileInfo(csv_path).fileName(), sources);
    const QDir dir = QFileInfo(csv_path).absoluteDir();
    for (const CsvCoverImage& image : job.covers.images) {
        job.image_bytes.push_back(
            bytes_by_fingerprint.value(sources[size_t(image.source)].fingerprint));
        if (name_taken(dir.filePath(image.name)))
            job.existing << image.name;
    }

    QByteArray& out = job.csv_bytes;
    out = CSV_BOM + csv_record(columns.header);
    for (size_t i = 0; i < files.size(); ++i) {
        QStringList record{QString::number(i + 1), files[i]->filename};
        for (const QString& key : columns.keys)
            record << files[i]->get_tag(key);
        out += csv_record(record);
    }
    return job;
}

namespace {

QString write_failure(const QString& name, const QString& why) {
    return QString("%1: %2").arg(name, why);
}

} // namespace

CsvExportDone write_csv_export(const CsvExportJob& job, bool replace_existing) {
    CsvExportDone done;
    done.outcome.file_count = job.file_count;
    done.outcome.csv_name = QFileInfo(job.csv_path).fileName();
    done.outcome.left_out = job.covers.left_out;
    done.outcome.unreadable = job.unreadable;

    // Written aside and renamed over the old file, so a failed write keeps the old backup.
    if (const QString why = replace_file_contents(job.csv_path, job.csv_bytes); !why.isEmpty()) {
        done.error = write_failure(done.outcome.csv_name, why);
        return done;
    }

    const QDir dir = QFileInfo(job.csv_path).absoluteDir();
    for (size_t i = 0; i < job.covers.images.size(); ++i) {
        const QString& name = job.covers.images[i].name;
        const QByteArray& bytes = job.image_bytes[i];
        const QString path = dir.filePath(name);
        const bool was_there = job.existing.contains(name);
        if (was_there && !replace_existing) {
            done.outcome.kept << name;
            continue;
        }
        // A link that leads nowhere holds nothing to replace, and writing through it would
        // make a file wherever it points (as root, anywhere): the image takes the link's place.
        const QFileInfo there(path);
        if (was_there && there.isSymLink() && !there.exists()) {
            QFile link(path);
            if (!link.remove()) {
                done.error = write_failure(name, link.errorString());
                return done;
            }
        }
        if (was_there && QFileInfo::exists(path)) {
            if (const QString why = replace_file_contents(path, bytes); !why.isEmpty()) {
                done.error = write_failure(name, why);
                return done;
            }
        } else {
            QFile image(path);
            if (!image.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                // It appeared after the question was asked (or could not be made): a file
                // the user did not agree to replace stays.
                if (name_taken(path)) {
                    done.outcome.kept << name;
                    continue;
                }
                done.error = write_failure(name, image.errorString());
                return done;
            }
            if (image.write(bytes) != bytes.size() || !image.flush()) {
                done.error = write_failure(name, image.errorString());
                image.close();
                image.remove();
                return done;
            }
            image.close();
        }
        done.written << name;
        ++done.outcome.images_written;
    }
    return done;
}

namespace {

struct ImageRead {
    QByteArray fingerprint; // empty: could not be used
    QString error;
};

} // namespace

CsvImportWork csv_import_changes(const CsvImportPlan& plan, const std::vector<AudioFile*>& loaded) {
    CsvImportWork work;
    work.changes.reserve(plan.matched.size());
    // Each image file is read once; equal images are held once however many files take them.
    QHash<QString, ImageRead> reads;
    QHash<QByteArray, QByteArray> bytes_by_fingerprint;
    for (const CsvImportRow& row : plan.matched) {
        AudioFile* file = loaded[size_t(row.index)];
        FileChange change;
        change.file = file;
        change.tags = row.tags;
        if (!row.cover_path.isEmpty()) {
            auto it = reads.constFind(row.cover_path);
            if (it == reads.constEnd()) {
                ImageRead read;
                const ImageFileRead image = read_image_file(row.cover_path);
                if (image.bytes) {
                    const QByteArray& bytes = *image.bytes;
                    read.fingerprint = cover_fingerprint_of(bytes.constData(), bytes.size());
                    bytes_by_fingerprint.insert(read.fingerprint, bytes);
                } else {
                    read.error = image.error;
                }
                it = reads.insert(row.cover_path, read);
            }
            if (!it->error.isEmpty()) {
                work.cover_errors << QString("%1: cover art not restored from %2: %3")
                                         .arg(file->filename, QFileInfo(row.cover_path).fileName(),
                                              it->error);
            } else if (it->fingerprint != file->cover_fingerprint()) {
                change.cover = CoverEdit{bytes_by_fingerprint.value(it->fingerprint), std::nullopt};
            }
        }
        work.changes.push_back(std::move(change));
    }
    return work;
}
