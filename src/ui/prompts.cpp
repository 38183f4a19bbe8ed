/*
 * Puts the program's questions to the user through Qt's widgets. Callers fetch the current Prompts
 * object and call it; message boxes, except the about box, pass through one helper that centres
 * them, runs them and turns the outcome into a standard button, while file choices go straight to
 * QFileDialog's static functions. A progress display is instead handed to the caller, who drives
 * it step by step and ends it by destroying it.
 */
#include "ui/prompts.h"

#include "ui/window_placement.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>

namespace {

class QtProgress : public Progress {
public:
    // A total of 0 makes minimum and maximum equal, which Qt shows as a busy bar without steps.
    QtProgress(QWidget* parent, const QString& title, int total)
        : dialog("", "Cancel", 0, total, parent) {
        dialog.setWindowTitle(title);
        // A reflex Enter must not stop a batch half-way; a click still does.
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        cancel->setAutoDefault(false);
        dialog.setCancelButton(cancel);
        dialog.setWindowModality(Qt::WindowModal);
        // Over the window whose files it saves or loads, also while its label grows.
        keep_centered_over(&dialog, parent);
        dialog.setMinimumDuration(0);
        // Left on, these would reset and hide the dialog as soon as the value reaches the total;
        // off, it stays up until this object is destroyed, unless the user cancels.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        // With an average character 7 pixels wide, the label gets 350 and the dialog at least 378.
        label_width = dialog.fontMetrics().averageCharWidth() * 50;
        dialog.setMinimumWidth(label_width + 4 * dialog.fontMetrics().averageCharWidth());
        dialog.show();
    }
    void advance(int done, const QString& label) override {
        // Elided to the width it opened with: a window that changed its size with every file
        // name would jump about, and away from where the user may have moved it.
        dialog.setLabelText(dialog.fontMetrics().elidedText(label, Qt::ElideMiddle, label_width));
        dialog.setValue(done);
        // Lets a click on Cancel arrive before the caller asks was_canceled. Slots and timers can
        // run in here too, so the caller's state must be consistent at each call.
        QApplication::processEvents();
    }
    bool was_canceled() const override { return dialog.wasCanceled(); }

private:
    QProgressDialog dialog;
    int label_width = 0;
};

// QMessageBox's own static functions, but centred over the window they belong to however
// their size settles.
QMessageBox::StandardButton run_box(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton default_button) {
    QMessageBox box(icon, title, text, buttons, parent);
    // NoButton names none of the box's buttons, so Qt chooses the default itself.
    box.setDefaultButton(default_button);
    keep_centered_over(&box, parent);
    const int answer = box.exec();
    // No button was clicked when the box was ended by code, for instance with done(); the result
    // of exec is then passed on.
    return box.clickedButton() ? box.standardButton(box.clickedButton())
                               : QMessageBox::StandardButton(answer);
}

class QtPrompts : public Prompts {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        run_box(QMessageBox::Information, parent, title, text, QMessageBox::Ok,
                QMessageBox::NoButton);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        run_box(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        run_box(QMessageBox::Critical, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    }
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton default_button) override {
        return run_box(QMessageBox::Question, parent, title, text, buttons, default_button);
    }
    QMessageBox::StandardButton
    warning_question(QWidget* parent, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton default_button) override {
        // Without this override the base class would fall back to question and its sign.
        return run_box(QMessageBox::Warning, parent, title, text, buttons, default_button);
    }
    void about(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        keep_centered_over(&box, parent);
        // No button was added, so QMessageBox supplies an OK button.
        box.exec();
    }
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) override {
        // Cancelling gives an empty list here, and an empty string from the three functions below.
        return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
    }
    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString existing_directory(QWidget* parent, const QString& caption,
                               const QString& dir) override {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
    std::unique_ptr<Progress> progress(QWidget* parent, const QString& title, int total) override {
        return std::make_unique<QtProgress>(parent, title, total);
    }
};

Prompts* installed = nullptr;

} // namespace

Prompts& prompts() {
    // Made on the first call, even when other prompts are installed, and kept until the program
    // ends.
    static QtPrompts qt_prompts;
    return installed ? *installed : qt_prompts;
}

void set_prompts(Prompts* p) {
    installed = p;
}
