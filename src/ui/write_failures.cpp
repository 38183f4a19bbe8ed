/*
 * Puts unsaved editor text back into the in-memory file after its tags were read from disk, then
 * refreshes its table row.
 */
#include "ui/write_failures.h"

#include "model/tag_vocabulary.h"
#include "ui/corvanel.h"

#include <QLineEdit>

#include <algorithm>

void reread_current_file(Corvanel& window) {
    reread_from_disk(*window.current_file);
    keep_current_typing(window);
}

void keep_current_typing(Corvanel& window) {
    // A current file must be set, as there is no check here; holds_current_file returns false when
    // there is none.
    AudioFile& file = *window.current_file;
    if (window._unsaved_changes)
        for (const auto& info : TAG_INFO())
            if (const QLineEdit* field = window.tag_inputs.value(info.name))
                file.set_tag(info.key, field->text());
    window.update_current_row_in_table();
}

bool holds_current_file(const Corvanel& window, const std::vector<AudioFile*>& files) {
    return window.current_file &&
           std::find(files.begin(), files.end(), window.current_file.get()) != files.end();
}
