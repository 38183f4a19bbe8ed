#pragma once

#include <QList>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The rows both name tools start with: "Presets:" and the preset buttons, "Custom
// Pattern:" and the pattern field, "Insert Tag:" and the tag buttons.
struct PatternRows {
    QLineEdit* pattern_input = nullptr;
    QList<QPushButton*> preset_buttons;
    QList<QPushButton*> tag_buttons;
};

// Adds the three rows to `layout`; the buttons of `owner` set or insert into the field,
// which has the focus when the dialog opens.
// `with_wildcard` adds the "String*" button for "{string}".
PatternRows add_pattern_rows(QWidget* owner, QVBoxLayout* layout, bool with_wildcard);

// Below the rows: the grey information line `info` and the zero-pad box, ticked.
QCheckBox* add_info_and_zero_pad(QWidget* group, QVBoxLayout* layout, const QString& info);

// Puts "{name}" at the cursor, leaves the cursor after it and gives the field the focus.
void insert_placeholder(QLineEdit* field, const QString& name);
