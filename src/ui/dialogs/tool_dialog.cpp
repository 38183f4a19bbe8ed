#include "ui/dialogs/tool_dialog.h"

#include "ui/table_scroll.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ToolDialog::ToolDialog(const QString& title, const QSize& minimum_size, const QString& action_text,
                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setMinimumSize(minimum_size);
    main_layout = new QVBoxLayout(this);

    auto* preview_group = new QGroupBox("Preview", this);
    auto* preview_layout = new QVBoxLayout(preview_group);
    preview_table = new QTableWidget(preview_group);
    preview_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_table->setSelectionMode(QAbstractItemView::NoSelection);
    preview_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    preview_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Typing must stay fluid on ten thousand files: columns fit the visible rows and a few
    // hundred around them (Qt's default measures a thousand on every change).
    preview_table->horizontalHeader()->setResizeContentsPrecision(PREVIEW_FIT_ROWS);
    preview_table->viewport()->installEventFilter(this);
    preview_layout->addWidget(preview_table);
    main_layout->addWidget(preview_group, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    cancel_btn = new QPushButton("Cancel", this);
    // Enter after typing a pattern or checking the preview means "do it", never "throw it
    // away": Cancel takes no part in Enter, even with the focus; Escape still cancels.
    cancel_btn->setAutoDefault(false);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_btn);
    action_btn = new QPushButton(action_text, this);
    action_btn->setEnabled(false);
    // While it is disabled Enter does nothing at all.
    action_btn->setDefault(true);
    connect(action_btn, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(action_btn);
    main_layout->addLayout(buttons);
}

bool ToolDialog::eventFilter(QObject* watched, QEvent* event) {
    if (_handle_table_horizontal_scroll(preview_table, watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ToolDialog::add_options(QWidget* widget) {
    main_layout->insertWidget(_options_count++, widget);
}

void ToolDialog::add_below_preview(QWidget* widget) {
    // After the options and the preview box, before the button row.
    main_layout->insertWidget(_options_count + 1 + _below_count++, widget);
}

void ToolDialog::begin_preview_fill(int rows, const QStringList& headers) {
    preview_table->setUpdatesEnabled(false);
    // With as many rows as before (the usual keystroke) the rows stay and only their items
    // go, which spares the row header rebuilding ten thousand sections.
    if (preview_table->rowCount() == rows)
        preview_table->clearContents();
    else
        preview_table->setRowCount(0);
    if (!headers.isEmpty()) {
        preview_table->setColumnCount(headers.size());
        preview_table->setHorizontalHeaderLabels(headers);
    }
    preview_table->setRowCount(rows);
    // Items land without a notice each; the view catches up once in end_preview_fill.
    preview_table->model()->blockSignals(true);
}

void ToolDialog::set_cell(int row, int column, QTableWidgetItem* item) {
    preview_table->setItem(row, column, item);
}

void ToolDialog::end_preview_fill() {
    preview_table->model()->blockSignals(false);
    // The header heard nothing of the new items: it is told to fit them, and does so once
    // when it next lays out, together with any fitting a change of columns asked for.
    if (const int columns = preview_table->columnCount())
        Q_EMIT preview_table->model()->headerDataChanged(Qt::Horizontal, 0, columns - 1);
    preview_table->setUpdatesEnabled(true);
    preview_table->viewport()->update();
}

void ToolDialog::clear_preview(bool drop_columns) {
    preview_table->setRowCount(0);
    if (drop_columns)
        preview_table->setColumnCount(0);
}

QTableWidgetItem* preview_cell(const QString& text) {
    return new QTableWidgetItem(text);
}

QTableWidgetItem* changed_cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setBackground(QColor(Qt::yellow));
    return item;
}

QTableWidgetItem* problem_cell(const QString& text, const QString& tool_tip) {
    auto* item = new QTableWidgetItem(text);
    item->setForeground(QColor(Qt::red));
    if (!tool_tip.isEmpty())
        item->setToolTip(tool_tip);
    return item;
}

bool is_changed_cell(const QTableWidgetItem* item) {
    return item && item->background().style() != Qt::NoBrush &&
           item->background().color() == QColor(Qt::yellow);
}

bool is_problem_cell(const QTableWidgetItem* item) {
    return item && item->foreground().style() != Qt::NoBrush &&
           item->foreground().color() == QColor(Qt::red);
}
