#include "ui/dialogs/tool_dialog.h"

#include "ui/header_tips.h"
#include "ui/keyboard_access.h"
#include "ui/table_scroll.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The rows to have made before the table is shown or its columns fitted: every row on screen,
// and the rows the fitting reads. Those follow Qt's table view: from the top row, the rows on
// screen (all rows from the top one while the table is hidden), at most PREVIEW_FIT_ROWS, then
// one above and one below by turns until there are PREVIEW_FIT_ROWS.
std::pair<int, int> shown_rows(const QTableWidget* table) {
    const int rows = table->rowCount();
    const QHeaderView* header = table->verticalHeader();
    const int top = std::max(0, header->visualIndexAt(0));
    int screen_bottom = header->visualIndexAt(table->viewport()->height());
    if (screen_bottom < 0)
        screen_bottom = rows - 1;
    const int bottom = table->isVisible() ? screen_bottom : rows - 1;
    int first = top;
    int last = std::min(bottom, top + PREVIEW_FIT_ROWS - 1);
    int measured = last - first + 1;
    while (measured < PREVIEW_FIT_ROWS && (first > 0 || last < rows - 1)) {
        if ((measured % 2 && first > 0) || last == rows - 1)
            --first;
        else
            ++last;
        ++measured;
    }
    return {first, std::max(last, screen_bottom)};
}

} // namespace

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
    show_cut_headers_in_tooltips(preview_table->horizontalHeader());
    // Runs after the view has taken the new position, so the rows it brings are there before
    // the repaint it has asked for.
    connect(preview_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { _make_shown_rows(); });
    preview_layout->addWidget(preview_table);
    _chunk_timer = new QTimer(this);
    _chunk_timer->setInterval(0);
    connect(_chunk_timer, &QTimer::timeout, this, &ToolDialog::_make_next_chunk);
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
    // A resize shows more rows; a paint also covers any other way a row came into view.
    if (watched == preview_table->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Paint))
        _make_shown_rows();
    // The table's width can change without a resize event reaching here (a scroll bar that
    // comes with the show); the next paint tells, and the sharing follows once it is over.
    if (watched == preview_table->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Paint) && _sharing_width &&
        preview_table->viewport()->width() != _shared_room && !_share_pending) {
        _share_pending = true;
        QTimer::singleShot(0, this, [this] {
            _share_pending = false;
            share_columns_width();
        });
    }
    if (_handle_table_horizontal_scroll(preview_table, watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (_rows_missing > 0)
        _chunk_timer->start();
}

void ToolDialog::hideEvent(QHideEvent* event) {
    _chunk_timer->stop();
    QDialog::hideEvent(event);
}

void ToolDialog::add_options(QWidget* widget) {
    main_layout->insertWidget(_options_count++, widget);
}

void ToolDialog::add_below_preview(QWidget* widget) {
    // After the options and the preview box, before the button row.
    main_layout->insertWidget(_options_count + 1 + _below_count++, widget);
}

void ToolDialog::finish_keyboard(QWidget* first) {
    give_access_keys(this, {action_btn, cancel_btn});
    tab_order_from_layout(this);
    first->setFocus();
}

void ToolDialog::fill_preview(int rows, PreviewRowMaker make_row, const QStringList& headers) {
    begin_preview_fill(rows, headers);
    _row_maker = std::move(make_row);
    _row_made.assign(size_t(rows), false);
    _rows_missing = rows;
    _make_shown_rows();
    end_preview_fill();
    if (_rows_missing > 0)
        _chunk_timer->start();
}

void ToolDialog::show_preview_message(const QString& text) {
    begin_preview_fill(1);
    auto* item = preview_cell(text);
    item->setForeground(QColor(Qt::gray));
    item->setTextAlignment(Qt::AlignCenter);
    set_cell(0, 0, item);
    end_preview_fill();
    preview_table->setSpan(0, 0, 1, preview_table->columnCount());
}

void ToolDialog::finish_preview_fill() {
    if (!_row_maker)
        return;
    _make_rows(0, int(_row_made.size()) - 1);
    preview_table->viewport()->update();
}

void ToolDialog::_make_shown_rows() {
    if (!_row_maker)
        return;
    const auto [first, last] = shown_rows(preview_table);
    _make_rows(first, last);
}

void ToolDialog::_make_rows(int first, int last) {
    {
        // The view is told once, by the fill or the repaint that follows; a notice per item
        // would cost more than the item.
        const QSignalBlocker quiet(preview_table->model());
        for (int row = std::max(0, first); row <= last && row < int(_row_made.size()); ++row)
            if (!_row_made[size_t(row)])
                _make_row(row);
    }
    if (_rows_missing == 0)
        _drop_pending_rows();
}

void ToolDialog::_make_row(int row) {
    const PreviewRow cells = _row_maker(row);
    const int columns = preview_table->columnCount();
    for (int column = 0; column < int(cells.size()); ++column) {
        if (column < columns && cells[size_t(column)])
            preview_table->setItem(row, column, cells[size_t(column)]);
        else
            delete cells[size_t(column)];
    }
    _row_made[size_t(row)] = true;
    --_rows_missing;
}

void ToolDialog::_make_next_chunk() {
    QElapsedTimer clock;
    clock.start();
    {
        const QSignalBlocker quiet(preview_table->model());
        const int rows = int(_row_made.size());
        while (_rows_missing > 0 && _chunk_row < rows) {
            if (!_row_made[size_t(_chunk_row)])
                _make_row(_chunk_row);
            ++_chunk_row;
            if (_chunk_row % 64 == 0 && clock.elapsed() >= PREVIEW_CHUNK_MS)
                break;
        }
    }
    if (_rows_missing == 0)
        _drop_pending_rows();
}

// What a fill still owed goes with the next fill or clearing, so none of its rows can land in
// the new preview.
void ToolDialog::_drop_pending_rows() {
    _chunk_timer->stop();
    _row_maker = nullptr;
    _row_made.clear();
    _rows_missing = 0;
    _chunk_row = 0;
}

void ToolDialog::begin_preview_fill(int rows, const QStringList& headers) {
    _drop_pending_rows();
    preview_table->setUpdatesEnabled(false);
    // A span left by an earlier message row would swallow the cells of the first row.
    preview_table->clearSpans();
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

void ToolDialog::share_columns_width(bool follow_resizes) {
    _sharing_width = follow_resizes;
    // A resize that sharing itself causes (a scroll bar coming or going) is taken up by the
    // loop below; a message row across every column is its dialog's to lay out.
    if (preview_table->columnCount() == 0 || _in_sharing ||
        (preview_table->rowCount() > 0 && preview_table->columnSpan(0, 0) > 1))
        return;
    _in_sharing = true;
    for (int round = 0; round < 3; ++round) {
        const int room = preview_table->viewport()->width();
        _share_width(room);
        _shared_room = room;
        if (preview_table->viewport()->width() == room)
            break;
    }
    _in_sharing = false;
}

void ToolDialog::_share_width(int room) {
    QHeaderView* header = preview_table->horizontalHeader();
    const int columns = preview_table->columnCount();
    std::vector<int> widths(size_t(columns), 0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        // From the contents' widths each time, so rounds do not pile up. QTableView hides
        // this measure; QAbstractItemView offers it (to the visible rows and those around
        // them, as the header's own fitting).
        widths[size_t(c)] =
            std::max(static_cast<const QAbstractItemView*>(preview_table)->sizeHintForColumn(c),
                     header->sectionSizeHint(c));
        total += widths[size_t(c)];
    }
    // Spare width goes to the columns in proportion to their contents; contents wider than
    // the table keep their width and the table scrolls, so no cell is cut.
    const int spare = total > 0 ? std::max(0, room - total) : 0;
    int given = 0;
    for (int c = 0; c < columns; ++c) {
        const int share =
            c + 1 == columns ? spare - given : int(qint64(spare) * widths[size_t(c)] / total);
        given += share;
        header->resizeSection(c, widths[size_t(c)] + share);
    }
}

void ToolDialog::clear_preview(bool drop_columns) {
    _drop_pending_rows();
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
