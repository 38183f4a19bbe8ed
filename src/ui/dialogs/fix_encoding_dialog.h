#pragma once

#include "edit/tool_plans.h"
#include "model/audio_file.h"
#include "text/tag_vocabulary.h"
#include "ui/dialogs/tool_dialog.h"

#include <QMap>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;

// Finds tag text that was written in a legacy code page (or as UTF-8) but read as Latin-1,
// in the ticked text tags of every loaded file, and previews its repair with the encoding
// found for each file. It opens with its first preview made and never writes.
class FixEncodingDialog : public ToolDialog {
    Q_OBJECT
public:
    FixEncodingDialog(const std::vector<std::shared_ptr<AudioFile>>& audio_files,
                      const std::vector<TagInfoEntry>& tag_info, QWidget* parent = nullptr);

    static const QString NO_CHANGES_TEXT;
    static const QString DETECT_TEXT; // the first choice of the encoding box

    void update_preview();
    std::vector<TagValueChange> get_repair_data() const { return repair_data; }

    const std::vector<std::shared_ptr<AudioFile>>& audio_files;
    const std::vector<TagInfoEntry> tag_info;
    std::vector<TagValueChange> repair_data;

    QComboBox* encoding_combo = nullptr;
    QMap<QString, QCheckBox*> tag_checkboxes; // by UI tag name
    QPushButton* apply_btn = nullptr;         // "Apply"
};
