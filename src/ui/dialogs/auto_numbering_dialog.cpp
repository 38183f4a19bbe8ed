/*
 * Builds the track numbers that a numbering run would give and shows them beside the current ones.
 * The constructor makes the option widgets, then connects them all to update_preview(), which
 * picks the target files, asks numbering_entries() for their numbers and fills the table. Table
 * rows and audio_files share one index, so a selected row names its file directly. The result
 * stays in numbering_data for get_numbering_data(); no tag is written here.
 */
#include "ui/dialogs/auto_numbering_dialog.h"

#include "model/audio_file.h"
#include "tools/numbering.h"
#include "ui/selection_rows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Starts at 1 and accepts 1 to `maximum`, so neither the start nor the step can be zero or
// negative. The widgets belong to `owner`, and the row layout passes to `layout`, so the caller
// frees nothing.
QSpinBox* add_spin_row(QWidget* owner, QVBoxLayout* layout, const QString& label, int maximum) {
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(label, owner));
    auto* spin = new QSpinBox(owner);
    spin->setRange(1, maximum);
    spin->setValue(1);
    row->addWidget(spin);
    row->addStretch();
    layout->addLayout(row);
    return spin;
}

} // namespace

// Default states are set before any signal is connected, so the first preview is the explicit call
// further down, made when every widget it reads exists.
AutoNumberingDialog::AutoNumberingDialog(std::vector<std::shared_ptr<AudioFile>> files,
                                         QTableWidget* table, QWidget* parent)
    : ToolDialog("Auto-numbering", QSize(600, 400), "Apply", parent), audio_files(std::move(files)),
      file_table(table) {
    auto* group = new QGroupBox("Numbering Options", this);
    auto* rows = new QVBoxLayout(group);
    start_spinbox = add_spin_row(group, rows, "Start from:", 9999);
    increment_spinbox = add_spin_row(group, rows, "Increment by:", 100);
    zero_pad_checkbox = new QCheckBox("Zero-pad track numbers (01, 02, 03...)", group);
    zero_pad_checkbox->setChecked(true);
    rows->addWidget(zero_pad_checkbox);
    m4a_note_label = new QLabel(
        "Note: M4A files store track numbers as integers. Zero-padding will not be retained.",
        group);
    m4a_note_label->setStyleSheet("color: #CC6600;");
    m4a_note_label->hide();
    rows->addWidget(m4a_note_label);
    all_files_radio = new QRadioButton("Number all files", group);
    selected_files_radio = new QRadioButton("Number selected files only", group);
    target_group = new QButtonGroup(this);
    target_group->setExclusive(true);
    target_group->addButton(all_files_radio);
    target_group->addButton(selected_files_radio);
    rows->addWidget(all_files_radio);
    rows->addWidget(selected_files_radio);
    // An existing selection is taken as the wish to number just those rows. Without one that
    // choice is disabled, so update_preview() cannot be sent to an empty selection from here.
    const size_t selected = selected_rows().size();
    if (selected > 0) {
        selected_files_radio->setChecked(true);
        selected_files_radio->setText(
            QString("Number selected files only (%1 files)").arg(selected));
    } else {
        all_files_radio->setChecked(true);
        selected_files_radio->setEnabled(false);
    }
    add_options(group);

    preview_table->setColumnCount(3);
    preview_table->setHorizontalHeaderLabels({"Filename", "Current Track", "New Track"});
    apply_btn = action_btn;
    apply_btn->setEnabled(true); // each preview decides

    const auto refresh = [this] { update_preview(); };
    connect(start_spinbox, QOverload<int>::of(&QSpinBox::valueChanged), this, refresh);
    connect(increment_spinbox, QOverload<int>::of(&QSpinBox::valueChanged), this, refresh);
    connect(zero_pad_checkbox, &QCheckBox::toggled, this, refresh);
    // The two radio buttons exclude each other, so a switch either way toggles this one.
    // Connecting the second as well would make each preview twice.
    connect(all_files_radio, &QRadioButton::toggled, this, refresh);
    update_preview();
    // A number typed at once replaces the 1 rather than joining it.
    finish_keyboard(start_spinbox);
    start_spinbox->selectAll();
}

// Without a table there is no selection, and the constructor then falls back to all files.
std::vector<int> AutoNumberingDialog::selected_rows() const {
    return file_table ? rows_with_selected_cell(file_table) : std::vector<int>();
}

void AutoNumberingDialog::update_preview() {
    std::vector<AudioFile*> targets;
    if (selected_files_radio->isChecked()) {
        // The selection is read again at each preview. Rows past the end of audio_files are
        // skipped, since they have no file to number.
        for (int row : selected_rows())
            if (row < int(audio_files.size()))
                targets.push_back(audio_files[size_t(row)].get());
    } else {
        for (const auto& file : audio_files)
            targets.push_back(file.get());
    }
    if (targets.empty()) {
        clear_preview();
        apply_btn->setEnabled(false);
        m4a_note_label->hide();
        return;
    }

    const bool zero_pad = zero_pad_checkbox->isChecked();
    // The entries run parallel to `targets`: the loop below reads entry i as the new number of
    // target i.
    numbering_data =
        numbering_entries(targets, {start_spinbox->value(), increment_spinbox->value(), zero_pad});
    // What each row shows, taken now: the rows may be made after the next change.
    struct Shown {
        QStringList names, currents, nexts;
    };
    // Held by shared_ptr so that the row callback keeps the lists alive after this method returns,
    // and copying the callback does not copy the lists.
    auto shown = std::make_shared<Shown>();
    for (size_t i = 0; i < targets.size(); ++i) {
        shown->names << targets[i]->filename;
        shown->currents << targets[i]->get_tag("tracknumber");
        shown->nexts << numbering_data[i].track_number;
    }
    // Numbers are compared as text, so a track going from "1" to "01" is marked as changed
    // although its value is the same.
    fill_preview(int(targets.size()), [shown](int row) {
        const QString& current = shown->currents[row];
        const QString& next = shown->nexts[row];
        return PreviewRow{preview_cell(shown->names[row]), preview_cell(current),
                          next != current ? changed_cell(next) : preview_cell(next)};
    });
    apply_btn->setEnabled(true);
    QStringList extensions;
    for (const AudioFile* file : targets)
        extensions << file->extension;
    // Just the targets' extensions are passed, so a file left out of the numbering does not bring
    // up the note.
    m4a_note_label->setVisible(m4a_loses_padding(extensions, zero_pad));
}
