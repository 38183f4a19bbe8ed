#pragma once

#include "edit/tool_plans.h"
#include "model/audio_file.h"
#include "text/tag_vocabulary.h"
#include "ui/dialogs/tool_dialog.h"

#include <QMap>

#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;

// Replaces a piece of text by another in the ticked tags of every loaded file, as plain text,
// and previews each value that would change. It never writes a file.
class FindReplaceDialog : public ToolDialog {
    Q_OBJECT
public:
    FindReplaceDialog(const std::vector<std::shared_ptr<AudioFile>>& audio_files,
                      const std::vector<TagInfoEntry>& tag_info, QWidget* parent = nullptr);

    void update_preview();
    // Every change of the last preview, files in list order, tags in table order.
    std::vector<TagValueChange> get_replace_data() const { return replace_data; }

    const std::vector<std::shared_ptr<AudioFile>>& audio_files;
    const std::vector<TagInfoEntry> tag_info;
    std::vector<TagValueChange> replace_data;

    QLineEdit* find_input = nullptr;
    QCheckBox* case_sensitive_cb = nullptr;
    QLineEdit* replace_input = nullptr;
    QMap<QString, QCheckBox*> tag_checkboxes; // by UI tag name
    QPushButton* apply_btn = nullptr;         // "Replace All"
};
