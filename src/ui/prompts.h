#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// A running progress display; `advance` may process events so the window keeps painting.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void advance(int done, const QString& label) = 0;
    virtual bool was_canceled() const = 0;
};

// Every message box and file dialog of the program goes through here, so tests can answer
// them and check exactly what the user would have been asked.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton default_button) = 0;
    // The same question under a warning sign, for a step that is hard to take back.
    virtual QMessageBox::StandardButton
    warning_question(QWidget* parent, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton default_button) {
        return question(parent, title, text, buttons, default_button);
    }

    // The program's About box; without a box of its own, an information box says the same.
    virtual void about(QWidget* parent, const QString& title, const QString& text) {
        information(parent, title, text);
    }

    virtual QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter) = 0;
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
    virtual QString existing_directory(QWidget* parent, const QString& caption,
                                       const QString& dir) = 0;

    // A progress display for `total` steps with a Cancel button.
    virtual std::unique_ptr<Progress> progress(QWidget* parent, const QString& title,
                                               int total) = 0;
};

// The prompts in use; Qt's own dialogs unless a test installed others.
Prompts& prompts();
// Installs `p` (not owned) in place of Qt's dialogs; nullptr goes back to them.
void set_prompts(Prompts* p);

// Question with Yes and No, the common case.
inline bool ask_yes(QWidget* parent, const QString& title, const QString& text,
                    QMessageBox::StandardButton default_button) {
    return prompts().question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                              default_button) == QMessageBox::Yes;
}
