/*
 * Builds the changes that batch tools hand to the apply loop, and counts afterwards what was
 * written. Tag changes listed value by value are gathered into one FileChange per file, so each
 * file is saved once for all its values.
 */
#include "edit/tool_plans.h"

#include "text/tag_vocabulary.h"

#include <QHash>

std::vector<FileChange> group_by_file(const std::vector<TagValueChange>& changes) {
    std::vector<FileChange> plan;
    // Holds positions in `plan`, not pointers, since push_back may move the elements. Changes for
    // files A, B, A give A slot 0 and B slot 1, and the third value joins plan[0].
    QHash<const AudioFile*, size_t> slot;
    for (const TagValueChange& change : changes) {
        auto it = slot.constFind(change.audio_file);
        if (it == slot.constEnd()) {
            it = slot.insert(change.audio_file, plan.size());
            plan.push_back({change.audio_file, {}, std::nullopt, {}});
            plan.back().refuse_stale = true; // the values come from a preview
        }
        plan[it.value()].tags.emplace_back(change.file_tag, change.new_value);
    }
    return plan;
}

std::vector<AudioFile*> plan_files(const std::vector<FileChange>& plan) {
    std::vector<AudioFile*> files;
    files.reserve(plan.size());
    for (const FileChange& change : plan)
        files.push_back(change.file);
    return files;
}

int values_written(const std::vector<FileChange>& plan, const ApplyResult& result) {
    // `done` keeps plan order, so one walk pairs each written file with its change.
    int count = 0;
    auto done = result.done.begin();
    for (const FileChange& change : plan) {
        if (done == result.done.end())
            break;
        // With plan A, B, C and done A, C, file B does not match C, so its values are not counted
        // and `done` waits for C.
        if (*done == change.file) {
            count += int(change.tags.size());
            ++done;
        }
    }
    return count;
}

FileChange strip_tags_change(AudioFile* file) {
    // A CoverEdit without data asks for removal; a nullopt cover would leave the pictures alone.
    FileChange change{file, {}, CoverEdit{std::nullopt, std::nullopt}, {}};
    for (const QString& key : file_tag_keys())
        change.tags.emplace_back(key, QString());
    return change;
}

FileChange strip_riff_change(AudioFile* file) {
    FileChange change{file, {}, std::nullopt, {}};
    // write_change calls this in place of the ordinary save. Throwing is how a failure gets out of
    // it; any other result counts as written.
    change.write = [](AudioFile& f) {
        QString reason;
        if (f.strip_riff_info(&reason) == RiffStripResult::Failed)
            throw AudioFileError(reason);
    };
    return change;
}
