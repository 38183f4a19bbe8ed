#include "ui/corvanel.h"

#include "ui/cover_art_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

// Batch editing of several selected files. The selection handler and the close prompt
// already route through these; the editing itself comes with the batch work.

void Corvanel::_enter_batch_mode(const std::vector<int>& rows) {
    current_file.reset();
    clear_tag_editor();
    batch_info_label->setText(QString("%1 files selected").arg(rows.size()));
    _show_batch_info();
    load_batch_common_values(rows);
    disable_individual_fields();
    save_btn->setText("Save to Selected Files");
    load_batch_cover_art(rows);
    statusBar()->showMessage(
        QString("%1 files selected - Enter common values and click \"Save to Selected Files\"")
            .arg(rows.size()));
}

void Corvanel::load_batch_common_values(const std::vector<int>&) {}

void Corvanel::_show_batch_info() {
    batch_info_widget->show();
}

void Corvanel::_hide_batch_info() {
    batch_info_widget->hide();
}

void Corvanel::disable_individual_fields() {
    for (QPushButton* button : qAsConst(clear_buttons))
        button->show();
}

void Corvanel::enable_all_tag_fields() {
    clear_tags.clear();
    batch_modified_tags.clear();
    batch_initial_values.clear();
    for (auto it = tag_inputs.cbegin(); it != tag_inputs.cend(); ++it) {
        it.value()->setEnabled(true);
        it.value()->setStyleSheet(it.key() == "Filename" ? "color: #666; background-color: #f0f0f0;"
                                                         : "");
        it.value()->setPlaceholderText(QString());
    }
    for (QPushButton* button : qAsConst(clear_buttons)) {
        button->setText("Clear");
        button->setStyleSheet("color: #d32f2f; font-size: 11px;");
        button->hide();
    }
}

void Corvanel::toggle_clear_tag(const QString&) {}

void Corvanel::_on_batch_tag_changed(const QString&) {}

void Corvanel::apply_to_selected_files() {}
