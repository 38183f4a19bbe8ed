#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;

// The frame every batch tool dialog shares: its option boxes on top, a "Preview" box whose
// table takes all spare height, then "Cancel" and the action button at the right. The
// preview table cannot be edited or selected, scrolls by pixel, fits its columns to their
// contents and turns the wheel sideways where vertical scrolling has nothing to do.
//
// A dialog only computes and shows; the window that runs it writes the files.
class ToolDialog : public QDialog {
    Q_OBJECT
public:
    QTableWidget* preview_table = nullptr;
    QPushButton* cancel_btn = nullptr;
    // Accepts the dialog, also on Enter. Disabled at start: a preview enables it when there is
    // work to do.
    QPushButton* action_btn = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    ToolDialog(const QString& title, const QSize& minimum_size, const QString& action_text,
               QWidget* parent);

    // Stacks `widget` (usually a QGroupBox of options) above the preview, in call order.
    void add_options(QWidget* widget);
    // Places `widget` between the preview and the button row, in call order.
    void add_below_preview(QWidget* widget);

    // Empties the table and gives it `rows` rows and, when `headers` is given, those columns.
    // Rows are filled with set_cell; end_preview_fill shows the result in one repaint.
    void begin_preview_fill(int rows, const QStringList& headers = QStringList());
    void set_cell(int row, int column, QTableWidgetItem* item);
    void end_preview_fill();
    // No rows, and no columns either when `drop_columns`.
    void clear_preview(bool drop_columns = false);

    QVBoxLayout* main_layout = nullptr;

private:
    int _options_count = 0;
    int _below_count = 0;
};

// How many rows, the visible ones first, a preview column is fitted to after each change.
constexpr int PREVIEW_FIT_ROWS = 200;

// Preview cells. A value that will change is shown on yellow, a problem in red text.
QTableWidgetItem* preview_cell(const QString& text);
QTableWidgetItem* changed_cell(const QString& text);
QTableWidgetItem* problem_cell(const QString& text, const QString& tool_tip = QString());

// The colours those cells use, for tests and for dialogs that mark cells themselves.
bool is_changed_cell(const QTableWidgetItem* item);
bool is_problem_cell(const QTableWidgetItem* item);
