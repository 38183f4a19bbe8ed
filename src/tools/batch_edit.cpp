/*
 * Works out what a selection of files has in common, which tags a batch save changes, and the
 * texts shown around that save. batch_changes sorts the slots into a set list and a clear list;
 * batch_confirm_text words them through batch_summary_lines. Nothing here writes a file or keeps
 * state between calls.
 */
#include "tools/batch_edit.h"

#include "tools/error_report.h"

std::optional<QString> common_text(const QStringList& values) {
    if (values.isEmpty())
        return std::nullopt;
    const QString& first = values.first();
    for (const QString& v : values)
        if (v != first)
            return std::nullopt;
    return first;
}

SharedCover shared_cover(const QList<QByteArray>& fingerprints) {
    bool any = false, missing = false, differ = false;
    // Points into the caller's list, which does not change during the loop, so no fingerprint is
    // copied.
    const QByteArray* first = nullptr;
    for (const QByteArray& f : fingerprints) {
        if (f.isEmpty()) {
            missing = true;
            continue;
        }
        any = true;
        if (!first)
            first = &f;
        else if (f != *first)
            differ = true;
    }
    // Has to come before the next test: files that all lack a cover also set `missing` and would
    // otherwise count as Different. An empty list ends here too.
    if (!any)
        return SharedCover::None;
    return (missing || differ) ? SharedCover::Different : SharedCover::Same;
}

BatchChanges batch_changes(const std::vector<BatchTagSlot>& slots, const QSet<QString>& modified,
                           const QSet<QString>& cleared) {
    BatchChanges changes;
    for (const BatchTagSlot& slot : slots) {
        // Tested first, so a tag both modified and cleared lands only in the clear list.
        if (cleared.contains(slot.name))
            changes.clear << slot.key;
        else if (slot.has_field && modified.contains(slot.name))
            changes.set.emplace_back(slot.key, slot.text.trimmed());
    }
    return changes;
}

QString summary_tag_name(const QString& key) {
    QString name = key;
    // "tracknumber" becomes "track #", then "Track #" below; "albumartist" has no break in it and
    // becomes "Albumartist".
    name.replace("number", " #");
    // Title case: a letter after a letter is lower case, any other letter upper case.
    bool after_letter = false;
    for (QChar& c : name) {
        c = after_letter ? c.toLower() : c.toUpper();
        after_letter = c.isLetter();
    }
    return name;
}

QStringList batch_summary_lines(const BatchChanges& changes) {
    QStringList lines;
    if (!changes.set.empty()) {
        QStringList names;
        for (const auto& kv : changes.set)
            names << summary_tag_name(kv.first);
        lines << "Set: " + names.join(", ");
    }
    if (!changes.clear.isEmpty()) {
        QStringList names;
        for (const QString& key : changes.clear)
            names << summary_tag_name(key);
        lines << "Clear: " + names.join(", ");
    }
    return lines;
}

QString batch_confirm_text(int count, const BatchChanges& changes) {
    // Both texts go in through one arg call, so a percent sign and digit inside the summary would
    // not be taken for a placeholder.
    return QString("Apply the following changes to %1 files?\n\n%2\n\nThis will save to disk.")
        .arg(QString::number(count), batch_summary_lines(changes).join('\n'));
}

QString batch_error_text(int saved, int selected, const QStringList& errors) {
    return error_report(QString("Saved %1 of %2 files.\n\nErrors:\n").arg(saved).arg(selected),
                        errors, true);
}
