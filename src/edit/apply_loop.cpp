#include "edit/apply_loop.h"

#include <iostream>

void reread_from_disk(AudioFile& file) {
    try {
        file.load();
    } catch (const std::exception& e) {
        std::cerr << "Could not re-read " << file.filepath.toStdString() << ": " << e.what()
                  << std::endl;
    }
}

ApplyResult apply_plan(const std::vector<FileChange>& plan, const ApplyOptions& options) {
    ApplyResult result;
    if (plan.empty())
        return result;
    if (options.before) {
        std::vector<AudioFile*> files;
        files.reserve(plan.size());
        for (const FileChange& change : plan)
            files.push_back(change.file);
        options.before(files);
    }
    result.touched.reserve(plan.size());
    for (const FileChange& change : plan) {
        AudioFile& file = *change.file;
        result.touched.push_back(&file);
        bool ok = false;
        try {
            for (const auto& [key, value] : change.tags)
                file.set_tag(key, value);
            if (change.cover) {
                if (change.cover->data && change.cover->jpeg)
                    file.set_cover_art_data(*change.cover->data, *change.cover->jpeg);
                else
                    file.set_cover_art_data(change.cover->data);
            }
            if (change.extra)
                change.extra(file);
            file.save(options.id3v2_version);
            if (options.reload_after_save)
                file.load();
            ok = true;
        } catch (const std::exception& e) {
            result.errors << QString("%1: %2").arg(file.filename, failure_text(e));
        }
        if (ok) {
            result.done.push_back(&file);
        } else {
            result.failed.push_back(&file);
            reread_from_disk(file);
        }
        if (options.after_each)
            options.after_each(file, ok);
    }
    return result;
}
