#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QVBoxLayout;

// The frame every batch tool dialog shares: its option boxes on top, a "Preview" box whose
// table takes all spare height, then "Cancel" and the action button at the right. The
// preview table cannot be edited or selected, scrolls by pixel, fits its columns to their
// contents and turns the wheel sideways where vertical scrolling has nothing to do.
//
// A dialog only computes and shows; the window that runs it writes the files.
//
// A preview of ten thousand files has tens of thousands of cells, and making all their items
// costs several times what computing them does. So a fill makes the rows on screen and those the
// column fitting measures at once, the rest a short chunk at a time from the event loop, and
// any row that scrolls or is resized into view at once.
class ToolDialog : public QDialog {
    Q_OBJECT
public:
    // The items of one preview row by column; a null leaves its cell empty.
    using PreviewRow = std::vector<QTableWidgetItem*>;
    // Makes the items of a row when the table needs them, possibly long after the fill: it
    // holds its own copy of what it shows, never a reference into state the next change of
    // the options replaces.
    using PreviewRowMaker = std::function<PreviewRow(int row)>;

    QTableWidget* preview_table = nullptr;
    QPushButton* cancel_btn = nullptr;
    // Accepts the dialog, also on Enter. Disabled at start: a preview enables it when there is
    // work to do.
    QPushButton* action_btn = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Makes every row of the current preview that is not made yet, for anything that has to
    // read the whole table.
    void finish_preview_fill();

protected:
    ToolDialog(const QString& title, const QSize& minimum_size, const QString& action_text,
               QWidget* parent);

    // Stacks `widget` (usually a QGroupBox of options) above the preview, in call order.
    void add_options(QWidget* widget);
    // Places `widget` between the preview and the button row, in call order.
    void add_below_preview(QWidget* widget);
    // Readies the finished layout for the keyboard: an access key on every button (the action
    // button and Cancel choose first, so they keep theirs in every dialog), Tab in the order
    // of the layout, and the focus on `first` (the field the user came to type in, or the
    // first option) when the dialog opens.
    void finish_keyboard(QWidget* first);

    // Empties the table and gives it `rows` rows and, when `headers` is given, those columns,
    // made by `make_row`: a preview that fits the first batch is complete on return.
    void fill_preview(int rows, PreviewRowMaker make_row,
                      const QStringList& headers = QStringList());
    // One grey row across every column saying there is nothing to do.
    void show_preview_message(const QString& text);

    // The same fill made at once: rows are filled with set_cell; end_preview_fill shows the
    // result in one repaint.
    void begin_preview_fill(int rows, const QStringList& headers = QStringList());
    void set_cell(int row, int column, QTableWidgetItem* item);
    void end_preview_fill();
    // No rows, and no columns either when `drop_columns`.
    void clear_preview(bool drop_columns = false);

    // Fits the columns to their contents, then hands the table's spare width out among them
    // in proportion, so no column is cut while the table has room and none is left empty
    // beside them; contents wider than the table scroll. The user can still drag them. With
    // `follow_resizes`, it is done again whenever the table's width changes.
    void share_columns_width(bool follow_resizes = true);

    QVBoxLayout* main_layout = nullptr;

    // A closed dialog makes no more rows in the background (the window is busy applying its
    // result then); shown again, it goes on.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Makes the rows on screen and the rows the column fitting measures, if not made yet.
    void _make_shown_rows();
    void _make_rows(int first, int last);
    void _make_row(int row);
    // One slice of the rows still missing, short enough that typing stays fluid.
    void _make_next_chunk();
    void _drop_pending_rows();
    // One round of share_columns_width for a table `room` pixels wide.
    void _share_width(int room);

    bool _sharing_width = false; // share_columns_width follows resizes
    bool _in_sharing = false;
    bool _share_pending = false;
    int _shared_room = -1; // the table width the columns were last shared for
    int _options_count = 0;
    int _below_count = 0;

    PreviewRowMaker _row_maker;
    std::vector<bool> _row_made;
    int _rows_missing = 0;
    // Rows above it are made; the chunks go on from here.
    int _chunk_row = 0;
    QTimer* _chunk_timer = nullptr;
};

// How long one chunk of a preview's remaining rows may take, in milliseconds.
constexpr int PREVIEW_CHUNK_MS = 12;

// How many rows, the visible ones first, a preview column is fitted to after each change.
constexpr int PREVIEW_FIT_ROWS = 200;

// Preview cells. A value that will change is shown on yellow, a problem in red text.
QTableWidgetItem* preview_cell(const QString& text);
QTableWidgetItem* changed_cell(const QString& text);
QTableWidgetItem* problem_cell(const QString& text, const QString& tool_tip = QString());

// The colours those cells use, for tests and for dialogs that mark cells themselves.
bool is_changed_cell(const QTableWidgetItem* item);
bool is_problem_cell(const QTableWidgetItem* item);
