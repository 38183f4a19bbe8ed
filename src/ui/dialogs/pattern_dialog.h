#pragma once

#include "ui/dialogs/tool_dialog.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class AudioFile;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What both name tools share: a "Filename Pattern" box above the preview with "Presets:" and
// the preset buttons, "Custom Pattern:" and the pattern field, "Insert Tag:" and the tag
// buttons, a grey information line and the zero-pad box, ticked. The buttons set or insert into
// the field, which has the focus when the dialog opens; a change of the field or of the box
// fills the preview again.
class PatternDialog : public ToolDialog {
    Q_OBJECT
public:
    std::vector<std::shared_ptr<AudioFile>> audio_files;

    QLineEdit* pattern_input = nullptr;
    QCheckBox* zero_pad_checkbox = nullptr;
    QList<QPushButton*> preset_buttons;
    QList<QPushButton*> tag_buttons;

    void set_pattern(const QString& pattern);
    // Puts "{name}" at the cursor, leaves the cursor after it and gives the field the focus.
    void insert_tag_variable(const QString& name);
    virtual void update_preview() = 0;

protected:
    // `with_wildcard` adds the "String*" button for "{string}"; `info` is the grey line.
    PatternDialog(const QString& title, const QSize& minimum_size, const QString& action_text,
                  std::vector<std::shared_ptr<AudioFile>> audio_files, bool with_wildcard,
                  const QString& info, QWidget* parent);

    // Rows of the tool's own go into `pattern_rows` before finish_pattern_group places the
    // box and starts the previews.
    QGroupBox* pattern_group = nullptr;
    QVBoxLayout* pattern_rows = nullptr;
    void finish_pattern_group();
};
