#pragma once

#include "edit/name_plans.h"
#include "ui/dialogs/pattern_dialog.h"

#include <memory>
#include <vector>

class AudioFile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Generate Tags from Filename": matches an extraction pattern against every file name
// (without extension) and shows the values each file would get.
class TagFromFilenameDialog : public PatternDialog {
    Q_OBJECT
public:
    TagFromFilenameDialog(std::vector<std::shared_ptr<AudioFile>> audio_files, QWidget* parent);

    std::vector<TagPreviewEntry> preview_data;

    QLabel* m4a_note_label = nullptr;
    QPushButton* apply_btn = nullptr; // the action button

    void update_preview() override;
    std::vector<TagPreviewEntry> get_tag_data() const;
};
