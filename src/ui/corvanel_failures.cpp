#include "ui/corvanel.h"

#include "text/tag_vocabulary.h"

#include <QLineEdit>

#include <algorithm>

// The editor's file after a write of it failed: what is on disk, with the typing kept.

void Corvanel::reread_current_file() {
    reread_from_disk(*current_file);
    keep_current_typing();
}

void Corvanel::keep_current_typing() {
    AudioFile& file = *current_file;
    if (_unsaved_changes)
        for (const auto& info : TAG_INFO())
            if (const QLineEdit* field = tag_inputs.value(info.name))
                if (_edited_keys.contains(info.key))
                    file.set_tag(info.key, field->text());
    update_current_row_in_table();
}

bool Corvanel::holds_current_file(const std::vector<AudioFile*>& files) const {
    return current_file && std::find(files.begin(), files.end(), current_file.get()) != files.end();
}
