#pragma once

#include "edit/apply_loop.h"
#include "model/audio_file.h"
#include "model/undo_record.h"
#include "ui/web_apply_data.h"

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CenteredCheckboxStyle;
class CoverArtLabel;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
struct TagValueChange;
struct NumberingEntry;
struct RenamePreviewEntry;
struct TagPreviewEntry;

// The main window: owns the loaded files, the table, the tag editor and every command.
// Its member functions are spread over corvanel_*.cpp, one file per concern.
class Corvanel : public QMainWindow {
    Q_OBJECT
public:
    // `settings_path` replaces the one settings_location.h chooses (tests, benchmarks).
    explicit Corvanel(QWidget* parent = nullptr, const QString& settings_path = QString());
    ~Corvanel() override;

    // ---- State ----
    std::vector<std::shared_ptr<AudioFile>> audio_files; // table row order
    std::shared_ptr<AudioFile> current_file;             // set only with one row selected
    std::vector<UndoRecord> undo_stack;
    QSet<QString> batch_modified_tags;
    QMap<QString, QString> batch_initial_values;
    QSet<QString> clear_tags;
    bool _unsaved_changes = false;
    std::optional<WebApplyData> _pending_web_data;
    QString settings_file;
    QStringList tag_order;

    // ---- Widgets ----
    QPushButton* add_files_btn = nullptr;
    QPushButton* add_folder_btn = nullptr;
    QPushButton* select_all_btn = nullptr;
    QPushButton* deselect_all_btn = nullptr;
    QPushButton* move_up_btn = nullptr;
    QPushButton* move_down_btn = nullptr;
    QPushButton* clear_all_btn = nullptr;
    QPushButton* undo_btn = nullptr;
    QButtonGroup* id3_version_group = nullptr;
    QRadioButton* id3v23_radio = nullptr;
    QRadioButton* id3v24_radio = nullptr;
    QLineEdit* filter_input = nullptr;
    QTableWidget* file_table = nullptr;
    CenteredCheckboxStyle* _checkbox_style = nullptr;
    QWidget* tag_editor_widget = nullptr;
    // The table above, the tag editor (in a scroll area) below; the user's editor height is
    // kept in the settings file.
    QSplitter* editor_splitter = nullptr;
    std::optional<int> _tag_editor_height; // as the user last left it; none: the editor's own
    QTimer* _splitter_save_timer = nullptr;

    // Tag editor panel. `tag_input_order` is the order of the rows (tag_order at start-up).
    QHash<QString, QLineEdit*> tag_inputs;
    QStringList tag_input_order;
    QHash<QString, QPushButton*> clear_buttons;
    QWidget* batch_info_widget = nullptr;
    QLabel* batch_info_label = nullptr;
    QPushButton* save_btn = nullptr;
    CoverArtLabel* cover_label = nullptr;
    QLabel* cover_info_label = nullptr;
    QMap<QString, QLabel*> file_info_labels;

    // Loading shows a progress display once it has taken this long, refreshed this often.
    int load_progress_delay_ms = 400;
    int load_progress_interval_ms = 40;

    // Empty-area drag of the table.
    bool _empty_drag_active = false;
    bool _empty_drag_moved = false;

    // ---- Frame (corvanel.cpp) ----
    void load_settings();
    void save_settings();
    void init_ui();
    int id3_version() const; // 3 or 4, as the radio buttons stand now
    static QString resource_path(const QString& relative);

    // ---- Files (corvanel_files.cpp) ----
    void load_files(const QStringList& paths);
    static QString _resolve_long_path(const QString& path);
    // The folder walk with the progress display and its Cancel; false when the user stopped it.
    bool _collect_folder(const QString& folder, QStringList& out);

    // ---- Table (corvanel_table.cpp) ----
    QStringList _get_tag_columns() const;
    void update_file_table();
    void _resize_table_columns();
    void update_current_row_in_table();
    void _update_row_in_table(AudioFile* file);
    void _swap_table_rows(int a, int b);
    void sync_audio_files_with_table();

    // ---- Selection (corvanel_selection.cpp) ----
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sync_checkboxes_to_selection();
    std::vector<int> _selected_rows() const; // whole rows, ascending

    // ---- Tag editor (corvanel_editor.cpp) ----
    QWidget* create_tag_editor();
    void load_tag_editor();
    void clear_tag_editor();
    void save_tags();
    bool _batch_mode() const;

    // ---- Batch editing (corvanel_batch.cpp) ----
    void load_batch_common_values(const std::vector<int>& rows);
    void _show_batch_info();
    void _hide_batch_info();
    void disable_individual_fields();
    void enable_all_tag_fields();
    void toggle_clear_tag(const QString& name);

    // ---- Cover view (corvanel_cover.cpp) ----
    void _update_cover_info(const std::optional<QByteArray>& data);
    void load_batch_cover_art(const std::vector<int>& rows);

    // ---- Writing a plan (corvanel_run.cpp) ----
    // The one way the window writes many files. Takes an undo record of the plan's files
    // under `undo_description` (none when it is empty), saves them with the ID3v2 version
    // chosen now on worker threads, showing "Saving Files" with Cancel once it takes a while,
    // and returns when the run has ended. Afterwards the rows of the treated files are
    // refreshed and the editor shows its file as written, or, when that file failed, as it is
    // on disk with the user's typing kept. A Cancel stops before the next file: the undo record
    // then covers the files that were reached, and a box says how far the run got. Each
    // command reports its own outcome from the result. A plan given while another runs is
    // refused (an empty result with `stopped` set).
    ApplyResult run_plan(const std::vector<FileChange>& plan, const QString& undo_description,
                         bool reload_after_save = true);
    // A run shows its progress once it has taken this long.
    int write_progress_delay_ms = 400;

    // ---- A failed write of the editor's file (corvanel_failures.cpp) ----
    // Reads the file in the editor again after a write of it failed, keeping what the user
    // typed and has not saved: the fields still show it and a later save still writes it.
    void reread_current_file();

    // Says in the status bar, once the command has reported, which written files had been
    // changed on disk by another program since they were loaded.
    void _note_files_changed_on_disk(const std::vector<WrittenFile>& written);
    // The tags the user typed into since the editor's file was shown (file tag keys): a
    // single-file save writes these and nothing else.
    QSet<QString> _edited_keys;

    // ---- Undo (corvanel_undo.cpp) ----
    void _capture_undo_state(const std::vector<AudioFile*>& files, const QString& description);
    void _undo_rename(const UndoRecord& record);

    // ---- CSV exchange (corvanel_csv.cpp) ----
    QString _build_csv_default_name() const;
    // ---- Text tools and strip commands: the apply half of each command ----
    void apply_replace_data(const std::vector<TagValueChange>& changes); // corvanel_text_tools
    void apply_convert_data(const std::vector<TagValueChange>& changes);
    void apply_strip_tags(const std::vector<AudioFile*>& targets); // corvanel_strip.cpp
    // ---- Name tools (corvanel_tools.cpp): the apply half of each command ----
    void apply_rename_data(const std::vector<RenamePreviewEntry>& entries);
    void apply_tag_data(const std::vector<TagPreviewEntry>& entries);
    void apply_numbering_data(const std::vector<NumberingEntry>& entries);

    // ---- Web import (corvanel_web.cpp) ----
    void _apply_web_data(const WebApplyData& data);

    // ---- Column copy and paste (corvanel_clipboard.cpp) ----
    // (UI tag name, file tag key) of a column with the copy menu; "filename" for the names.
    std::optional<std::pair<QString, QString>> _logical_col_to_tag(int logical) const;
    void _build_copy_paste_menu(int logical, const QPoint& global_pos);
    // The menus as they would show now; the _build/_show operations run them at the pointer.
    std::unique_ptr<QMenu> _column_menu(int logical);
    std::unique_ptr<QMenu> _copy_from_menu(QLineEdit* field, const QString& name);
    void _copy_column_values(const QString& name, const QString& key);
    void _paste_column_values(const QString& name, const QString& key);
    void _show_copy_from_menu(QLineEdit* field, const QString& name, const QPoint& pos);

public Q_SLOTS:
    void add_files();
    void add_folder();
    void select_all_files();
    void deselect_all_files();
    void move_selected_up();
    void move_selected_down();
    void remove_selected();
    void clear_all();
    void apply_filter(const QString& text);
    void on_checkbox_changed(QTableWidgetItem* item);
    void on_file_selected();
    void on_tag_changed();
    void smart_save();
    void undo();
    void on_header_clicked(int logical_index);
    void on_section_moved(int logical_index, int old_visual, int new_visual);
    void apply_to_selected_files();

    void export_tags_to_csv();
    void import_tags_from_csv();
    void open_web_scrape_dialog();
    void open_find_replace();
    void open_case_convert();
    void open_fix_encoding();
    void open_rename_dialog();
    void open_generate_tags_dialog();
    void open_auto_numbering_dialog();
    void strip_tags();
    void strip_riff_info();
    void _on_header_context_menu(const QPoint& pos);
    void _on_table_context_menu(const QPoint& pos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private Q_SLOTS:
    // Help menu: the version, the rights and the libraries this copy runs on.
    void show_about();

private:
    // The second half of reread_current_file, for a file the apply loop has already read
    // back from disk.
    void keep_current_typing();
    bool holds_current_file(const std::vector<AudioFile*>& files) const;

    void _enter_batch_mode(const std::vector<int>& rows);
    void _on_batch_tag_changed(const QString& name);
    // _update_row_in_table for many files at once, each column fitted once at the end.
    void _update_rows_in_table(const std::vector<AudioFile*>& files);
    QString _column_label(const QString& name) const;
    void apply_encoding_data(const std::vector<TagValueChange>& changes); // corvanel_encoding
    void apply_strip_riff_info(const std::vector<AudioFile*>& wav_files); // corvanel_strip
    // The selected rows' files when several rows are selected, otherwise every file.
    std::vector<AudioFile*> _strip_targets(bool* selected_only) const;

    void _build_menus();
    QWidget* _build_button_row();
    void _build_table();
    void _build_editor_splitter();
    void _move_selected(int step);
    void _set_row_items(int row, const AudioFile& file);
    QTableWidgetItem* _tag_item(const QString& name, const AudioFile& file) const;
    void _fit_column_after_change(int column, int old_hint);
    void _block_table(bool block);
    int _row_of(const AudioFile* file) const;
    // With `refit_later`, a column whose widest cell may have shrunk is listed there instead
    // of being fitted now: fitting measures every row, and a run that refreshes its rows
    // batch by batch would measure the whole column again for each batch.
    void _refresh_rows(const std::vector<std::pair<int, AudioFile*>>& rows,
                       std::vector<int>* refit_later = nullptr);
    QHash<QString, int> _row_index() const; // file path -> its first row
    void _set_cover_text(const QString& text);

    mutable QStringList _tag_columns; // see _get_tag_columns
    mutable bool _tag_columns_built = false;
    bool _plan_running = false;
};
