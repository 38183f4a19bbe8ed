/*
 * Builds the editor panel and carries one file through it: selecting a row loads the fields,
 * typing goes into the AudioFile in memory and into _edited_keys, and Save writes the edited keys
 * to disk with an undo record. Loading or saving a file resets _unsaved_changes and _edited_keys.
 * Code that sets a field's text has to block its signals, unless the text is meant to count as
 * typed. _batch_mode decides whether typing and Save concern this file or the whole selection, and
 * on_file_selected settles pending edits before it loads anything else.
 */
#include "ui/corvanel.h"

#include "edit/undo_restore.h"
#include "text/tag_vocabulary.h"
#include "ui/cover_art_label.h"
#include "ui/prompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iostream>

namespace {

const char* const kFilenameStyle = "color: #666; background-color: #f0f0f0;";
const char* const kClearStyle = "color: #d32f2f; font-size: 11px;";
const QStringList kInfoRows = {"File Type", "Sample Rate", "Bit Depth",
                               "Codec",     "Duration",    "Modified Date"};
// Runs parallel to kInfoRows: load_tag_editor pairs them by index, so index 2 puts "bit_depth"
// under "Bit Depth". A new row needs an entry at the same place in both lists.
const QStringList kInfoKeys = {"file_type", "sample_rate", "bit_depth",
                               "codec",     "duration",    "modified_date"};

// The widget keeps its place in the layout while hidden, so the fields do not jump or change width
// when batch mode starts and ends.
void keep_space_when_hidden(QWidget* w) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

} // namespace

// Creates the widgets the other methods use without a check, such as save_btn and cover_label, so
// it has to run before them. The panel is returned without a parent and the caller has to give it
// one; the widgets inside get theirs through the layouts.
QWidget* Corvanel::create_tag_editor() {
    auto* panel = new QWidget;
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);

    // Left column: the fields.
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto* editor_group = new QGroupBox("Tag Editor");
    auto* editor_layout = new QVBoxLayout(editor_group);

    batch_info_widget = new QWidget;
    auto* batch_row = new QHBoxLayout(batch_info_widget);
    batch_row->setContentsMargins(0, 0, 0, 0);
    batch_info_label = new QLabel;
    batch_info_label->setStyleSheet("color: #2196F3; font-weight: bold;");
    batch_row->addWidget(batch_info_label);
    batch_row->addStretch();
    keep_space_when_hidden(batch_info_widget);
    // Needed although nothing has shown it yet: Qt shows children along with their parent unless
    // they were hidden explicitly, and _batch_mode would then be true from the start.
    batch_info_widget->hide();
    editor_layout->addWidget(batch_info_widget);

    for (const QString& name : tag_order) {
        if (tag_inputs.contains(name))
            continue; // one field per name, even if the settings list it twice
        auto* row = new QHBoxLayout;
        auto* caption = new QLabel(name + ":");
        caption->setMinimumWidth(100);
        row->addWidget(caption);
        auto* field = new QLineEdit;
        row->addWidget(field);
        tag_inputs.insert(name, field);
        // Keeps the order in which the fields stand on screen, which the lookup by name does not.
        tag_input_order << name;
        // The name is display only: no textChanged connection, so it never counts as an edit, and
        // no clear button.
        if (name == "Filename") {
            field->setReadOnly(true);
            field->setStyleSheet(kFilenameStyle);
        } else {
            connect(field, &QLineEdit::textChanged, this, &Corvanel::on_tag_changed);
            auto* clear = new QPushButton("Clear");
            clear->setFixedWidth(50);
            clear->setStyleSheet(kClearStyle);
            // The name is captured by value, as the lambda runs long after the loop variable is
            // gone.
            connect(clear, &QPushButton::clicked, this, [this, name] { toggle_clear_tag(name); });
            keep_space_when_hidden(clear);
            clear->hide();
            clear_buttons.insert(name, clear);
            row->addWidget(clear);
            if (name == "AlbumArtist" || name == "Artist" || name == "Composer") {
                field->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(field, &QWidget::customContextMenuRequested, this,
                        [this, field, name](const QPoint& pos) {
                            _show_copy_from_menu(field, name, pos);
                        });
            }
        }
        field->installEventFilter(this);
        editor_layout->addLayout(row);
    }

    auto* save_row = new QHBoxLayout;
    save_row->addStretch();
    save_btn = new QPushButton("Save");
    save_btn->setMinimumWidth(100);
    save_btn->setStyleSheet("background-color: #4CAF50; color: white; font-weight: bold; "
                            "padding: 8px 24px;");
    connect(save_btn, &QPushButton::clicked, this, &Corvanel::smart_save);
    save_row->addWidget(save_btn);
    editor_layout->addLayout(save_row);
    left->addWidget(editor_group, 1);

    // Right column: cover and stream information.
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    auto* cover_group = new QGroupBox("Cover Art");
    auto* cover_layout = new QVBoxLayout(cover_group);
    cover_label = new CoverArtLabel;
    cover_label->set_main_window(this);
    cover_label->setAlignment(Qt::AlignCenter);
    cover_label->setMinimumSize(200, 160);
    cover_label->setText("No cover art");
    cover_layout->addWidget(cover_label);
    cover_info_label = new QLabel;
    cover_info_label->setAlignment(Qt::AlignCenter);
    cover_info_label->setStyleSheet("color: #666; font-size: 11px; border: none;");
    cover_layout->addWidget(cover_info_label);
    right->addWidget(cover_group, 1);

    auto* info_group = new QGroupBox("File Information");
    info_group->setFixedHeight(150);
    auto* info_layout = new QVBoxLayout(info_group);
    for (const QString& caption_text : kInfoRows) {
        auto* row = new QHBoxLayout;
        auto* caption = new QLabel(caption_text + ":");
        caption->setMinimumWidth(100);
        auto* value = new QLabel("-");
        value->setStyleSheet("color: #666;");
        row->addWidget(caption);
        row->addWidget(value);
        row->addStretch();
        // Filed under the caption without the colon, the same text load_tag_editor looks up.
        file_info_labels.insert(caption_text, value);
        info_layout->addLayout(row);
    }
    right->addWidget(info_group, 0);

    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    return panel;
}

void Corvanel::_set_cover_text(const QString& text) {
    cover_label->show_text(text);
}

// Fills the panel from current_file and makes it the state without edits. Styles and the enabled
// state are not touched, so after batch mode enable_all_tag_fields has to run as well.
void Corvanel::load_tag_editor() {
    if (!current_file)
        return;
    {
        // The inner block ends the blocking once the fields are filled. Unblocked, the first
        // setText would mark the file as edited and write the value back into it.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QLineEdit* field : qAsConst(tag_inputs))
            blockers.push_back(std::make_unique<QSignalBlocker>(field));
        for (const auto& info : TAG_INFO()) {
            QLineEdit* field = tag_inputs.value(info.name);
            if (!field)
                continue;
            field->setPlaceholderText(QString());
            field->setText(current_file->get_tag(info.key));
            field->setCursorPosition(0);
        }
        if (QLineEdit* name = tag_inputs.value("Filename")) {
            name->setPlaceholderText(QString());
            name->setText(current_file->filename);
            name->setCursorPosition(0);
        }
        const QMap<QString, QString> info = current_file->get_file_info();
        for (int i = 0; i < kInfoRows.size(); ++i)
            file_info_labels.value(kInfoRows[i])->setText(info.value(kInfoKeys[i]));
    }
    const std::optional<QByteArray> bytes = current_file->get_cover_art_data();
    const CoverThumbnail thumb = cover_label->show_cover(bytes);
    // A file without a cover is normal and gives no message; only bytes that yield no image do.
    if (bytes && thumb.image.isNull())
        std::cout << "Error getting cover art: " << thumb.error.toStdString() << std::endl;
    _update_cover_info(bytes);
    _unsaved_changes = false;
    _edited_keys.clear();
}

// Blanks what is shown and nothing more. current_file, the edit flags, the clear marks and the
// enabled state are left to the caller.
void Corvanel::clear_tag_editor() {
    {
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QLineEdit* field : qAsConst(tag_inputs))
            blockers.push_back(std::make_unique<QSignalBlocker>(field));
        for (auto it = tag_inputs.cbegin(); it != tag_inputs.cend(); ++it) {
            it.value()->clear();
            it.value()->setPlaceholderText(QString());
            it.value()->setStyleSheet(it.key() == "Filename" ? kFilenameStyle : "");
        }
    }
    for (QLabel* label : qAsConst(file_info_labels))
        label->setText("-");
    _set_cover_text("No cover art");
    cover_info_label->clear();
}

bool Corvanel::_batch_mode() const {
    // The pointer test covers calls made before the panel exists. isHidden asks about this row
    // alone, while isVisible would also be false whenever a parent is not on screen.
    return batch_info_widget && !batch_info_widget->isHidden();
}

// Shared by all fields except Filename and finds its field through sender(), so it works only when
// called by a signal. Batch typing is just noted by name; typing for a single file changes the
// AudioFile at once, and the table row follows.
void Corvanel::on_tag_changed() {
    auto* field = qobject_cast<QLineEdit*>(sender());
    const QString name = field ? tag_inputs.key(field) : QString();
    if (_batch_mode()) {
        _on_batch_tag_changed(name);
        return;
    }
    if (!current_file)
        return;
    _unsaved_changes = true;
    if (const TagInfoEntry* info = tag_info(name)) {
        current_file->set_tag(info->key, field->text());
        _edited_keys.insert(info->key);
    }
    update_current_row_in_table();
}

// Writes only what was typed since the last load or save. The file is read anew first, so the
// write starts from what is on disk now and not from the copy in memory.
void Corvanel::save_tags() {
    if (!current_file) {
        prompts().warning(this, "No File Selected", "Please select a file to save.");
        return;
    }
    AudioFile& file = *current_file;
    // Tells the handler below how far the save got. If reading the file already failed, nothing
    // was tried and no undo record is made.
    bool read = false;
    try {
        // Asked before the read below, which would take the other program's change for the
        // file as loaded.
        const bool changed_on_disk = file.changed_on_disk();
        // Drop the keystroke copies: the change below carries what the fields show.
        file.load();
        read = true;
        FileChange change{&file};
        for (const auto& info : TAG_INFO())
            if (QLineEdit* field = tag_inputs.value(info.name))
                if (_edited_keys.contains(info.key))
                    change.tags.emplace_back(info.key, field->text());
        ApplyOptions options;
        options.id3v2_version = id3_version();
        WrittenFile written = write_change(change, options);
        written.refreshed = changed_on_disk;
        push_undo_record(undo_stack,
                         record_of_writes({written}, QString("Save %1").arg(file.filename)));
        _update_row_in_table(&file);
        statusBar()->showMessage(
            QString("Saved: %1 (ID3: v2.%2)").arg(file.filename).arg(options.id3v2_version));
        if (const QString note = changed_on_disk_note({written}); !note.isEmpty()) {
            // The fields show what the file holds now, the other program's values included.
            load_tag_editor();
            statusBar()->showMessage(note);
        }
        // Reached only when the write did not throw, so a failed save keeps both and the typing
        // can be saved again.
        _unsaved_changes = false;
        _edited_keys.clear();
    } catch (const std::exception& e) {
        const QString text = failure_text(e);
        std::cerr << "Failed to save " << file.filepath.toStdString() << ": " << text.toStdString()
                  << std::endl;
        // The record of a save that was tried stays, as a record taken before it would.
        if (read)
            push_undo_record(undo_stack, record_of_writes({WrittenFile{&file, file.filepath}},
                                                          QString("Save %1").arg(file.filename)));
        // What did not reach the disk must not wait in memory for the next command that
        // writes this file; the typing stays, still unsaved, to be saved again.
        reread_current_file();
        prompts().critical(this, "Error", QString("Failed to save: %1").arg(text));
    }
}

// Batch mode is asked first, since it has no current file. With neither a batch nor a file, the
// button does nothing.
void Corvanel::smart_save() {
    if (_batch_mode())
        apply_to_selected_files();
    else if (current_file)
        save_tags();
}

// Settles the edits of the file being left, then sets the editor up for no row, several rows or
// one row. Each case also sets the button text and the batch row, as the previous selection may
// have been of a different kind.
void Corvanel::on_file_selected() {
    sync_checkboxes_to_selection();
    if (current_file && _unsaved_changes) {
        const bool save =
            ask_yes(this, "Unsaved Changes",
                    QString("Save changes to %1?").arg(current_file->filename), QMessageBox::Yes);
        if (save)
            save_tags();
        // The editor leaves this file: what was declined, or failed to save (the user was
        // told), is dropped, so no later batch save, paste or drop writes it unasked.
        if (!save || current_file->has_unsaved_changes()) {
            reread_from_disk(*current_file);
            update_current_row_in_table();
        }
        _unsaved_changes = false;
    }
    const std::vector<int> rows = _selected_rows();
    if (rows.empty()) {
        current_file.reset();
        clear_tag_editor();
        _hide_batch_info();
        enable_all_tag_fields();
        save_btn->setText("Save");
    } else if (rows.size() > 1) {
        _enter_batch_mode(rows);
    } else {
        // Leaves batch mode before the file is loaded, so that typing afterwards goes to this file
        // and fields disabled by a clear mark can be used again.
        _hide_batch_info();
        enable_all_tag_fields();
        save_btn->setText("Save");
        const size_t row = size_t(rows.front());
        // A negative row becomes a huge size_t and is caught by this test too.
        if (row >= audio_files.size())
            return;
        // Shares ownership, so the file being edited stays alive even if it is taken out of the
        // list.
        current_file = audio_files[row];
        load_tag_editor();
        statusBar()->showMessage(QString("Editing: %1").arg(current_file->filename));
    }
}
