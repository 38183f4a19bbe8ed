/*
 * Carries out one FileChange: the file is refreshed if it changed on disk, tags and cover are set
 * in memory, the file is saved, and the result is compared with the values noted before. The
 * WrittenFile that comes out is what undo records are built from. before_cover_write and
 * after_cover_write take the same cover notes for a write made elsewhere and must be called around
 * it, in that order.
 */
#include "edit/apply_loop.h"

#include "model/cover_image.h"
#include "text/tag_vocabulary.h"

// One file's write as every command makes it: on the file as it is on disk now, with only the
// tags the command changes, and a note of what it changed for undo.

QString stale_file_text() {
    return QStringLiteral("changed on disk since it was loaded; reload it to apply");
}

namespace {

QString value_of(const AudioFile& file, const QString& key, bool raw) {
    return raw ? file.raw_tag(key) : file.get_tag(key);
}

QString label_of(const QString& key) {
    for (const TagInfoEntry& info : TAG_INFO())
        if (info.key.compare(key, Qt::CaseInsensitive) == 0)
            return info.label;
    return key;
}

struct Planned {
    QString key;
    QString value;
    QString from; // what the plan was computed from
    // Points into the FileChange, which must outlive this; null means the tag is written whatever
    // it holds.
    const QString* only_if = nullptr;
};

void set_cover(AudioFile& file, const CoverEdit& cover) {
    if (cover.data && cover.jpeg)
        file.set_cover_art_data(*cover.data, *cover.jpeg);
    else
        file.set_cover_art_data(cover.data);
}

void note_cover_before(AudioFile& file, WrittenFile& out) {
    out.cover_before_fingerprint = file.cover_fingerprint();
    if (!file.has_cover())
        return;
    out.cover_before = file.get_cover_art_data();
    // A cover that is there but cannot be read is marked unknown, and restore_plan then leaves the
    // cover alone.
    out.cover_before_known = out.cover_before.has_value();
}

} // namespace

WrittenFile write_change(const FileChange& change, const ApplyOptions& options) {
    AudioFile& file = *change.file;
    WrittenFile out;
    out.file = &file;
    std::vector<Planned> planned;
    planned.reserve(change.tags.size());
    for (size_t i = 0; i < change.tags.size(); ++i) {
        const auto& [key, value] = change.tags[i];
        // `only_if` may be shorter than `tags`; values past its end carry no condition. The
        // current value is read here, ahead of the reload, as the one the plan was based on.
        planned.push_back({key, value, value_of(file, key, change.raw),
                           i < change.only_if.size() ? &change.only_if[i] : nullptr});
    }
    // Taken before the reload too; afterwards it would be compared with itself.
    const QByteArray cover_from = file.cover_fingerprint();

    if (file.changed_on_disk()) {
        file.reload_keeping_changes();
        out.refreshed = true;
        if (change.refuse_stale) {
            // Runs before any planned value is set, so a refusal applies none of them. If the plan
            // saw "3" and the disk now has "5", it throws, even when "5" is the planned value.
            for (const Planned& p : planned)
                if (value_of(file, p.key, change.raw) != p.from)
                    throw AudioFileError(stale_file_text());
            if (change.cover && file.cover_fingerprint() != cover_from)
                throw AudioFileError(stale_file_text());
        }
    }

    // Tags that already hold their planned value are not the command's change: left out,
    // they keep whatever the value stands for and the format cannot show (an M4A total).
    std::vector<std::pair<QString, QString>> before;
    for (const Planned& p : planned) {
        const QString now = value_of(file, p.key, change.raw);
        // Tested ahead of only_if, so a tag already back at its old value is not reported as left
        // alone.
        if (now == p.value)
            continue;
        if (p.only_if && now != *p.only_if) {
            out.left_alone << label_of(p.key);
            continue;
        }
        // Undo writes raw values back, so the raw form is noted even when the change itself is not
        // raw. It must be read before the setter below.
        before.emplace_back(p.key, file.raw_tag(p.key));
        if (change.raw)
            file.set_raw_tag(p.key, p.value);
        else
            file.set_tag(p.key, p.value);
    }

    bool cover_wanted = change.cover.has_value();
    if (cover_wanted && change.cover_only_if) {
        const CoverEdit& c = *change.cover;
        const QByteArray target =
            c.data ? cover_fingerprint_of(c.data->constData(), c.data->size()) : QByteArray();
        // With A to restore and B left by the command: a file showing A needs nothing, one showing
        // B gets A, and one showing C is left alone and reported.
        if (file.cover_fingerprint() == target) {
            cover_wanted = false;
        } else if (file.cover_fingerprint() != *change.cover_only_if) {
            out.left_alone << QStringLiteral("Cover");
            cover_wanted = false;
        }
    }
    if (cover_wanted) {
        // Must come before set_cover, which replaces the picture noted here.
        note_cover_before(file, out);
        set_cover(file, *change.cover);
    }
    if (change.extra)
        change.extra(file);

    // A change with `write` or `extra` goes on to be written regardless. Unsaved edits already on
    // the file also count, and are saved along with the plan.
    const bool nothing_to_write = !change.write && !change.extra && !file.has_unsaved_changes();
    if (nothing_to_write) {
        // Every planned value is there already: the file is left exactly as it is, if it is
        // still there to be left.
        if (const QString problem = file.read_problem(); !problem.isEmpty())
            throw AudioFileError(problem);
    } else if (change.write) {
        // Takes the place of the save, so id3v2_version plays no part here.
        change.write(file);
        if (options.reload_after_save)
            file.load();
    } else if (options.reload_after_save) {
        file.save_and_reload(options.id3v2_version);
    } else {
        file.save(options.id3v2_version);
    }

    out.filepath = file.filepath;
    for (const auto& [key, old_value] : before) {
        // Read again after the save, so the record holds what the file object reports now and not
        // what was planned. A tag that reads as it did before is left out.
        QString now = file.raw_tag(key);
        if (now != old_value)
            out.tags.push_back({key, old_value, std::move(now)});
    }
    if (cover_wanted) {
        out.cover_after_fingerprint = file.cover_fingerprint();
        // Writing the same picture again gives an equal fingerprint and is not recorded as a
        // change.
        out.cover_changed = out.cover_after_fingerprint != out.cover_before_fingerprint;
    }
    return out;
}

QString changed_on_disk_note(const std::vector<WrittenFile>& written) {
    QStringList names;
    for (const WrittenFile& w : written)
        if (w.refreshed)
            names << w.file->filename;
    if (names.isEmpty())
        return QString();
    // One refreshed file is named alone; for three, the note gives the count and the first name.
    if (names.size() == 1)
        return QString("%1 changed on disk since it was loaded; only your edits were written")
            .arg(names.front());
    return QString("%1 files changed on disk since they were loaded; only your edits were "
                   "written (%2, ...)")
        .arg(names.size())
        .arg(names.front());
}

WrittenFile before_cover_write(AudioFile& file) {
    WrittenFile out;
    out.file = &file;
    out.filepath = file.filepath;
    note_cover_before(file, out);
    return out;
}

// Needs the file object from before_cover_write to be alive still, as its fingerprint is read
// through the stored pointer.
void after_cover_write(WrittenFile& written) {
    written.cover_after_fingerprint = written.file->cover_fingerprint();
    written.cover_changed = written.cover_after_fingerprint != written.cover_before_fingerprint;
}
