#include "ui/dialogs/tag_from_filename_dialog.h"

#include "model/audio_file.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TagFromFilenameDialog::TagFromFilenameDialog(std::vector<std::shared_ptr<AudioFile>> files,
                                             QWidget* parent)
    : PatternDialog("Generate Tags from Filename", QSize(900, 600), "Apply to Tags",
                    std::move(files), true,
                    "Pattern will extract values from filename (without extension).  "
                    "{string} = wildcard (any text, ignored)",
                    parent) {
    m4a_note_label =
        new QLabel("Note: M4A files store track/disc numbers as integers. Zero-padding will not be "
                   "retained.",
                   pattern_group);
    m4a_note_label->setStyleSheet("color: #CC6600;");
    m4a_note_label->hide();
    pattern_rows->addWidget(m4a_note_label);
    finish_pattern_group();
    apply_btn = action_btn;
}

void TagFromFilenameDialog::update_preview() {
    const QString pattern = pattern_input->text().trimmed();
    const FilenamePattern compiled = compile_filename_pattern(pattern);
    if (!compiled.usable()) {
        clear_preview(true);
        apply_btn->setEnabled(false);
        m4a_note_label->hide();
        return;
    }

    QStringList headers{"Filename"};
    for (const QString& name : compiled.names)
        headers << placeholder_heading(name);
    const bool zero_pad = zero_pad_checkbox->isChecked();
    preview_data.clear();
    preview_data.reserve(audio_files.size());
    bool any_valid = false;
    bool any_m4a = false;
    begin_preview_fill(int(audio_files.size()), headers);
    for (size_t i = 0; i < audio_files.size(); ++i) {
        AudioFile& file = *audio_files[i];
        any_m4a = any_m4a || file.extension == ".m4a";
        const int row = int(i);
        set_cell(row, 0, preview_cell(file.filename));
        TagPreviewEntry entry = tag_preview_entry(&file, compiled, zero_pad);
        if (entry.tags.empty()) {
            for (int column = 1; column < headers.size(); ++column)
                set_cell(row, column, problem_cell("[No Match]"));
            preview_data.push_back(std::move(entry));
            continue;
        }
        // A repeated name has a column per occurrence; each shows the value that wins.
        for (int n = 0; n < compiled.names.size(); ++n) {
            const QString& name = compiled.names[n];
            const auto value = std::find_if(entry.tags.begin(), entry.tags.end(),
                                            [&](const auto& pair) { return pair.first == name; });
            const QString text = value->second;
            QTableWidgetItem* cell;
            if (text.isEmpty())
                cell = problem_cell("[Not in file]");
            else if (text != file.get_tag(placeholder_tag_key(name)))
                cell = changed_cell(text);
            else
                cell = preview_cell(text);
            set_cell(row, n + 1, cell);
        }
        any_valid = any_valid || entry.valid;
        preview_data.push_back(std::move(entry));
    }
    end_preview_fill();
    apply_btn->setEnabled(any_valid);
    const bool numbers = compiled.names.contains("track") || compiled.names.contains("disc");
    m4a_note_label->setVisible(zero_pad && any_m4a && numbers);
}

std::vector<TagPreviewEntry> TagFromFilenameDialog::get_tag_data() const {
    std::vector<TagPreviewEntry> valid;
    for (const TagPreviewEntry& entry : preview_data)
        if (entry.valid)
            valid.push_back(entry);
    return valid;
}
