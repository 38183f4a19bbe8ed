#pragma once

#include "tools/filename_pattern.h"
#include "ui/dialogs/tool_dialog.h"

#include <memory>
#include <vector>

class AudioFile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One file of the tags-from-names preview.
struct TagPreviewEntry {
    AudioFile* audio_file = nullptr;
    ValueMap tags;      // empty when the name did not match
    bool valid = false; // some value is not empty
};

// "Generate Tags from Filename": matches an extraction pattern against every file name
// (without extension) and shows the values each file would get.
class TagFromFilenameDialog : public ToolDialog {
    Q_OBJECT
public:
    TagFromFilenameDialog(std::vector<std::shared_ptr<AudioFile>> audio_files, QWidget* parent);

    std::vector<std::shared_ptr<AudioFile>> audio_files;
    std::vector<TagPreviewEntry> preview_data;

    QLineEdit* pattern_input = nullptr;
    QCheckBox* zero_pad_checkbox = nullptr;
    QLabel* m4a_note_label = nullptr;
    QPushButton* apply_btn = nullptr; // the action button
    QList<QPushButton*> preset_buttons;
    QList<QPushButton*> tag_buttons;

    void set_pattern(const QString& pattern);
    void insert_tag_variable(const QString& name);
    void update_preview();
    std::vector<TagPreviewEntry> get_tag_data() const;
};
