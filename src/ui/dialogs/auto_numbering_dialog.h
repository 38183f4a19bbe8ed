#pragma once

#include "edit/name_plans.h"
#include "ui/dialogs/tool_dialog.h"

#include <memory>
#include <vector>

class AudioFile;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Auto-numbering": numbers the tracks of all files, or of the selected ones, in table order.
class AutoNumberingDialog : public ToolDialog {
    Q_OBJECT
public:
    AutoNumberingDialog(std::vector<std::shared_ptr<AudioFile>> audio_files,
                        QTableWidget* file_table, QWidget* parent);

    std::vector<std::shared_ptr<AudioFile>> audio_files;
    QTableWidget* file_table; // only its selection is read
    std::vector<NumberingEntry> numbering_data;

    QSpinBox* start_spinbox = nullptr;
    QSpinBox* increment_spinbox = nullptr;
    QCheckBox* zero_pad_checkbox = nullptr;
    QLabel* m4a_note_label = nullptr;
    QRadioButton* all_files_radio = nullptr;
    QRadioButton* selected_files_radio = nullptr;
    QButtonGroup* target_group = nullptr;
    QPushButton* apply_btn = nullptr; // the action button

    void update_preview();
    std::vector<NumberingEntry> get_numbering_data() const { return numbering_data; }

private:
    std::vector<int> selected_rows() const;
};
