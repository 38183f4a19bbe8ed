#pragma once

#include "edit/tool_plans.h"
#include "model/audio_file.h"
#include "text/tag_vocabulary.h"
#include "tools/case_convert.h"
#include "ui/dialogs/tool_dialog.h"

#include <QMap>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QRadioButton;

// Converts the letter case of the ticked text tags of every loaded file and previews each
// value that would change. It opens with its first preview already made and never writes.
class CaseConvertDialog : public ToolDialog {
    Q_OBJECT
public:
    CaseConvertDialog(const std::vector<std::shared_ptr<AudioFile>>& audio_files,
                      const std::vector<TagInfoEntry>& tag_info, QWidget* parent = nullptr);

    static const QString NO_CHANGES_TEXT;

    QString convert_case(const QString& text) const;
    void update_preview();
    std::vector<TagValueChange> get_convert_data() const { return convert_data; }

    const std::vector<std::shared_ptr<AudioFile>>& audio_files;
    const std::vector<TagInfoEntry> tag_info;
    std::vector<TagValueChange> convert_data;

    QRadioButton* title_case_radio = nullptr;
    QRadioButton* upper_radio = nullptr;
    QRadioButton* lower_radio = nullptr;
    QButtonGroup* type_button_group = nullptr;
    QMap<QString, QCheckBox*> tag_checkboxes; // by UI tag name
    QPushButton* apply_btn = nullptr;         // "Apply"

protected:
    void showEvent(QShowEvent* event) override;

private:
    CaseMode _mode() const;
    // Each preview fits the columns to what they hold; the user may resize them after.
    void _fit_columns();
};
