#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The value every one of `values` has, compared exactly (case and spaces count, "1" is not
// "01"); none when they differ or when there are no values. One pass, no pairwise compare.
std::optional<QString> common_text(const QStringList& values);

// What a set of files shows as their one cover. Each file is given by the fingerprint of its
// cover (equal fingerprints mean equal bytes), empty for a file without a cover.
enum class SharedCover {
    None,     // no file has a cover
    Same,     // every file has a cover and all are the same
    Different // they differ, or some files have one and others none
};
SharedCover shared_cover(const QList<QByteArray>& fingerprints);

// One editable tag as the batch save sees it, in the fixed tag order.
struct BatchTagSlot {
    QString name; // UI tag name
    QString key;  // file tag key
    bool has_field = false;
    QString text; // the field's text when it has one
};

struct BatchChanges {
    std::vector<std::pair<QString, QString>> set; // file tag key -> value, "" removes
    QStringList clear;                            // file tag keys to remove
    bool empty() const { return set.empty() && clear.empty(); }
};

// Only fields the user touched are written, so values the files do not share survive; a tag
// marked for clearing is cleared whatever was typed into it before. Values lose surrounding
// white space.
BatchChanges batch_changes(const std::vector<BatchTagSlot>& slots, const QSet<QString>& modified,
                           const QSet<QString>& cleared);

// The name of a file tag key in the confirmation: "discnumber" gives "Disc #".
QString summary_tag_name(const QString& key);

// "Set: ..." and "Clear: ..." lines, each only when it has names.
QStringList batch_summary_lines(const BatchChanges& changes);

// The question asked before a batch save of `count` files.
QString batch_confirm_text(int count, const BatchChanges& changes);

// The warning after a batch save in which some files failed.
QString batch_error_text(int saved, int selected, const QStringList& errors);
