/*
 * Builds the pattern controls as free functions, for a caller that supplies the parent widget and
 * the layout. add_pattern_rows creates the field and the buttons, wires the buttons to the field
 * and returns pointers to them; add_info_and_zero_pad appends the lines that go below. Nothing
 * here listens to the field or the box, so the caller connects their signals to whatever depends
 * on them.
 */
#include "ui/dialogs/pattern_rows.h"

#include "tools/rename_pattern.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label is what the button shows and the name is what goes between the braces: "Disc#" inserts
// "{disc}".
struct TagButton {
    const char* label;
    const char* name;
};
// The order here is the order on screen and in PatternRows::tag_buttons, where the wildcard, if
// asked for, comes last.
constexpr TagButton TAG_BUTTONS[] = {
    {"AlbumArtist", "albumartist"},
    {"Artist", "artist"},
    {"Album", "album"},
    {"Disc#", "disc"},
    {"Track#", "track"},
    {"Title", "title"},
};

} // namespace

// The layout should already belong to its group: adding a row to it then moves the row's widgets
// from owner to that group, before the field asks for the focus.
PatternRows add_pattern_rows(QWidget* owner, QVBoxLayout* layout, bool with_wildcard) {
    PatternRows rows;
    rows.pattern_input = new QLineEdit(owner);
    rows.pattern_input->setPlaceholderText("e.g., {track} - {artist} - {title}");
    rows.pattern_input->setClearButtonEnabled(true);
    QLineEdit* field = rows.pattern_input;

    auto* presets = new QHBoxLayout();
    presets->addWidget(new QLabel("Presets:", owner));
    for (const PresetPattern& preset : PRESET_PATTERNS()) {
        auto* button = new QPushButton(preset.label, owner);
        const QString pattern = preset.pattern;
        QObject::connect(button, &QPushButton::clicked, field,
                         [field, pattern] { field->setText(pattern); });
        presets->addWidget(button);
        rows.preset_buttons << button;
    }
    presets->addStretch();
    layout->addLayout(presets);

    auto* custom = new QHBoxLayout();
    custom->addWidget(new QLabel("Custom Pattern:", owner));
    custom->addWidget(field);
    layout->addLayout(custom);
    // The field is what the user came for: typing right after the dialog opens lands in it.
    // (Set once it sits in its group: moving to another parent would drop the focus.)
    field->setFocus();

    auto* tags = new QHBoxLayout();
    tags->addWidget(new QLabel("Insert Tag:", owner));
    // Captures rows and tags by reference, which holds only while this function runs; the click
    // handler gets copies of field and name instead.
    const auto add_tag_button = [&](const QString& label, const QString& name) {
        auto* button = new QPushButton(label, owner);
        QObject::connect(button, &QPushButton::clicked, field,
                         [field, name] { insert_placeholder(field, name); });
        tags->addWidget(button);
        rows.tag_buttons << button;
        return button;
    };
    for (const TagButton& b : TAG_BUTTONS)
        add_tag_button(b.label, b.name);
    if (with_wildcard) {
        QPushButton* wildcard = add_tag_button("String*", "string");
        wildcard->setToolTip("{string} = wildcard (matches any text, not captured as tag)");
        wildcard->setStyleSheet("color: #888;");
    }
    tags->addStretch();
    layout->addLayout(tags);
    return rows;
}

void insert_placeholder(QLineEdit* field, const QString& name) {
    const QString placeholder = "{" + name + "}";
    // setText puts the cursor at the end, so the old position is kept to place it again. In
    // "{artist}{title}" with the cursor at 8, "string" gives "{artist}{string}{title}" and the
    // cursor at 16, so a second insertion follows the first.
    const int at = field->cursorPosition();
    QString text = field->text();
    text.insert(at, placeholder);
    field->setText(text);
    field->setCursorPosition(at + placeholder.size());
    field->setFocus();
}

QCheckBox* add_info_and_zero_pad(QWidget* group, QVBoxLayout* layout, const QString& info) {
    auto* label = new QLabel(info, group);
    label->setStyleSheet("color: #666; font-size: 10px;");
    layout->addWidget(label);
    auto* box = new QCheckBox("Zero-pad track/disc numbers (01, 02, 03...)", group);
    // Ticked before the caller has the pointer, so a handler it connects to toggled hears only
    // later changes.
    box->setChecked(true);
    layout->addWidget(box);
    return box;
}
