#include "ui/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>

namespace {

class QtProgress : public Progress {
public:
    QtProgress(QWidget* parent, const QString& title, int total)
        : dialog("", "Cancel", 0, total, parent) {
        dialog.setWindowTitle(title);
        // A reflex Enter must not stop a batch half-way; a click still does.
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        cancel->setAutoDefault(false);
        dialog.setCancelButton(cancel);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.show();
    }
    void advance(int done, const QString& label) override {
        dialog.setLabelText(label);
        dialog.setValue(done);
        QApplication::processEvents();
    }
    bool was_canceled() const override { return dialog.wasCanceled(); }

private:
    QProgressDialog dialog;
};

class QtPrompts : public Prompts {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton default_button) override {
        return QMessageBox::question(parent, title, text, buttons, default_button);
    }
    QMessageBox::StandardButton
    warning_question(QWidget* parent, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton default_button) override {
        return QMessageBox::warning(parent, title, text, buttons, default_button);
    }
    void about(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::about(parent, title, text);
    }
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) override {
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
    static QtPrompts qt_prompts;
    return installed ? *installed : qt_prompts;
}

void set_prompts(Prompts* p) {
    installed = p;
}
