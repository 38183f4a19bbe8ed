/*
 * Builds the pattern controls of a PatternDialog and links them to its preview. The constructor
 * creates the rows and wires the buttons, which act on the pattern field alone.
 * finish_pattern_group then places the box and connects the field and the zero-pad box to
 * update_preview, so typing, a preset and a tag button all reach the preview through the field's
 * textChanged. A derived class adds its own rows between these two steps.
 */
#include "ui/dialogs/pattern_dialog.h"

#include "text/tag_vocabulary.h"

#include "tools/filename_pattern.h"
#include "tools/rename_pattern.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The tags offered as buttons, in the table's order; the others are typed.
const char* const BUTTON_TAGS[] = {"AlbumArtist", "Artist",      "Album",
                                   "DiscNumber",  "TrackNumber", "Title"};

void insert_placeholder(QLineEdit* field, const QString& name) {
    const QString placeholder = "{" + name + "}";
    // The position is read before setText, which moves the cursor to the end of the field. With
    // "{track} - " and the cursor at 10, inserting "title" adds seven characters and the cursor
    // goes to 17. Selected text is kept, as the placeholder is inserted and replaces nothing.
    const int at = field->cursorPosition();
    QString text = field->text();
    text.insert(at, placeholder);
    field->setText(text);
    field->setCursorPosition(at + placeholder.size());
    field->setFocus();
}

} // namespace

PatternDialog::PatternDialog(const QString& title, const QSize& minimum_size,
                             const QString& action_text,
                             std::vector<std::shared_ptr<AudioFile>> files, bool with_wildcard,
                             const QString& info, QWidget* parent)
    : ToolDialog(title, minimum_size, action_text, parent), audio_files(std::move(files)) {
    pattern_group = new QGroupBox("Filename Pattern", this);
    pattern_rows = new QVBoxLayout(pattern_group);
    QWidget* owner = this;
    QVBoxLayout* layout = pattern_rows;
    pattern_input = new QLineEdit(owner);
    pattern_input->setPlaceholderText("e.g., {track} - {artist} - {title}");
    pattern_input->setClearButtonEnabled(true);
    QLineEdit* field = pattern_input;

    auto* presets = new QHBoxLayout();
    presets->addWidget(new QLabel("Presets:", owner));
    for (const PresetPattern& preset : PRESET_PATTERNS()) {
        auto* button = new QPushButton(preset.label, owner);
        // Copied so that the click handler holds the text itself and no reference to the loop's
        // entry.
        const QString pattern = preset.pattern;
        QObject::connect(button, &QPushButton::clicked, field,
                         [field, pattern] { field->setText(pattern); });
        presets->addWidget(button);
        preset_buttons << button;
    }
    presets->addStretch();
    layout->addLayout(presets);

    auto* custom = new QHBoxLayout();
    custom->addWidget(new QLabel("Custom Pattern:", owner));
    custom->addWidget(field);
    layout->addLayout(custom);

    auto* tags = new QHBoxLayout();
    tags->addWidget(new QLabel("Insert Tag:", owner));
    // Borrows the constructor's locals and so is usable only here; the click handler runs later
    // and holds its own copies of field and name.
    const auto add_tag_button = [&](const QString& label, const QString& name) {
        auto* button = new QPushButton(label, owner);
        QObject::connect(button, &QPushButton::clicked, field,
                         [field, name] { insert_placeholder(field, name); });
        tags->addWidget(button);
        tag_buttons << button;
        return button;
    };
    for (const char* name : BUTTON_TAGS) {
        // The result is dereferenced at once, so a name added to BUTTON_TAGS needs an entry in the
        // tag vocabulary.
        const TagInfoEntry& tag = *tag_info(name);
        // The label varies, but the button inserts the placeholder in either case.
        add_tag_button(tag.placeholder == tag.key ? tag.name : placeholder_heading(tag.placeholder),
                       tag.placeholder);
    }
    if (with_wildcard) {
        QPushButton* wildcard = add_tag_button("String*", "string");
        wildcard->setToolTip("{string} = wildcard (matches any text, not captured as tag)");
        wildcard->setStyleSheet("color: #888;");
    }
    tags->addStretch();
    layout->addLayout(tags);

    auto* label = new QLabel(info, pattern_group);
    label->setStyleSheet("color: #666; font-size: 10px;");
    layout->addWidget(label);
    zero_pad_checkbox = new QCheckBox("Zero-pad track/disc numbers (01, 02, 03...)", pattern_group);
    // Ticked before finish_pattern_group connects the box, so this sets off no preview.
    zero_pad_checkbox->setChecked(true);
    layout->addWidget(zero_pad_checkbox);
}

// The box goes into the dialog first because finish_keyboard takes the tab order from the layout.
// The connections are made here and not in the base constructor, where update_preview has no
// implementation yet.
void PatternDialog::finish_pattern_group() {
    add_options(pattern_group);
    finish_keyboard(pattern_input);
    connect(pattern_input, &QLineEdit::textChanged, this, [this] { update_preview(); });
    connect(zero_pad_checkbox, &QCheckBox::toggled, this, [this] { update_preview(); });
}

void PatternDialog::set_pattern(const QString& pattern) {
    // Setting the text the field already holds emits no textChanged, so the preview is then not
    // filled again.
    pattern_input->setText(pattern);
}

void PatternDialog::insert_tag_variable(const QString& name) {
    insert_placeholder(pattern_input, name);
}
