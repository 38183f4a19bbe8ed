#pragma once

#include "tools/rename_preview.h"
#include "ui/dialogs/pattern_dialog.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AudioFile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One file of the rename preview.
struct RenamePreviewEntry {
    AudioFile* audio_file = nullptr;
    QString current_name;
    QString new_name;   // "" when the pattern cannot be filled for this file
    bool valid = false; // to be renamed: changed and no conflict
    RenameStatus status = RenameStatus::Unchanged;
};

// "Rename Files from Tags": builds a name pattern from presets, tag buttons and typing, and
// shows every file's new name with the conflicts in red.
class FileRenameDialog : public PatternDialog {
    Q_OBJECT
public:
    FileRenameDialog(std::vector<std::shared_ptr<AudioFile>> audio_files, QWidget* parent);

    std::vector<RenamePreviewEntry> preview_data;

    QLabel* conflict_label = nullptr;
    QPushButton* rename_btn = nullptr; // the action button

    void update_preview() override;
    QString generate_filename(const AudioFile& file, const QString& pattern) const;
    std::vector<RenamePreviewEntry> get_rename_data() const;

    // How each preview sees the disk when it asks whether a name is taken.
    std::function<PathView()> disk_view;
};
