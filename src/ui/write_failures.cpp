#include "ui/write_failures.h"

#include "model/tag_vocabulary.h"
#include "ui/corvanel.h"

#include <QLineEdit>

void reread_current_file(Corvanel& window) {
    AudioFile& file = *window.current_file;
    reread_from_disk(file);
    if (window._unsaved_changes)
        for (const auto& info : TAG_INFO())
            if (const QLineEdit* field = window.tag_inputs.value(info.name))
                file.set_tag(info.key, field->text());
    window.update_current_row_in_table();
}
