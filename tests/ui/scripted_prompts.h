/*
 * Stands in for message boxes, file dialogs and the progress display, so window code runs through
 * without a person. A call is first written to a record list and then answered from a queue the
 * test filled beforehand. Queues are used up from the front, so answers must be pushed in the
 * order the code will ask for them. An empty queue gives the declining answer: No for a question,
 * an empty path or list for a dialog. The object installs itself when built and uninstalls itself
 * when destroyed, so it must live as long as the code that prompts.
 */
#pragma once

#include "ui/prompts.h"

#include <QStringList>
#include <QVector>

#include <deque>

// Answers every prompt as the test told it and records what the user would have seen.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind; // "information", "warning", "critical", "question", "progress", "about"
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    };

    // Kept in call order, with progress displays among the message boxes; boxes() filters those
    // out. File dialogs are recorded in dialog_captions instead.
    QVector<Shown> shown;
    std::deque<QMessageBox::StandardButton> answers; // questions; No when none is left
    std::deque<QStringList> file_lists;              // open_file_names
    // One queue serves open_file_name, save_file_name and existing_directory, so a test that uses
    // several of them must push the paths in the order of the calls.
    std::deque<QString> names;                       // the single-path dialogs
    QStringList dialog_captions;
    QStringList dialog_dirs;     // the folder or preset name each file dialog started with
    int cancel_after_steps = -1; // progress: cancel once this many files were done

    ScriptedPrompts() { set_prompts(this); }
    // Clears the installed prompts and does not put back earlier ones, so the lifetimes of two
    // instances must not overlap.
    ~ScriptedPrompts() override { set_prompts(nullptr); }

    void information(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({"information", title, text, QMessageBox::Ok, QMessageBox::NoButton});
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({"warning", title, text, QMessageBox::Ok, QMessageBox::NoButton});
    }
    void critical(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({"critical", title, text, QMessageBox::Ok, QMessageBox::NoButton});
    }
    void about(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({"about", title, text, QMessageBox::Ok, QMessageBox::NoButton});
    }
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton def) override {
        shown.push_back({"question", title, text, buttons, def});
        // The default button is recorded but not used as the answer: with an empty queue the
        // result is No, whatever `def` and `buttons` say.
        if (answers.empty())
            return QMessageBox::No;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // Recorded as a "warning" whose buttons are the question's.
    QMessageBox::StandardButton warning_question(QWidget*, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton def) override {
        shown.push_back({"warning", title, text, buttons, def});
        if (answers.empty())
            return QMessageBox::No;
        // Takes from the same queue as question(), so answers for both kinds are pushed in one
        // sequence.
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList open_file_names(QWidget*, const QString& caption, const QString&,
                                const QString& filter) override {
        dialog_captions << caption + "|" + filter;
        if (file_lists.empty())
            return {};
        const QStringList l = file_lists.front();
        file_lists.pop_front();
        return l;
    }
    QString open_file_name(QWidget*, const QString& caption, const QString&,
                           const QString& filter) override {
        dialog_captions << caption + "|" + filter;
        return next_name();
    }
    QString save_file_name(QWidget*, const QString& caption, const QString& dir,
                           const QString& filter) override {
        dialog_captions << caption + "|" + filter;
        dialog_dirs << dir;
        return next_name();
    }
    QString existing_directory(QWidget*, const QString& caption, const QString&) override {
        dialog_captions << caption;
        return next_name();
    }

    class ScriptedProgress : public Progress {
    public:
        explicit ScriptedProgress(ScriptedPrompts* owner) : owner(owner) {}
        void advance(int done, const QString&) override {
            // Worked out anew on each step. With cancel_after_steps at 2, done = 1 leaves it false
            // and done = 2 sets it; 0 cancels on the first advance, and a negative value does not
            // cancel.
            canceled = owner->cancel_after_steps >= 0 && done >= owner->cancel_after_steps;
        }
        bool was_canceled() const override { return canceled; }
        ScriptedPrompts* owner;
        bool canceled = false;
    };
    std::unique_ptr<Progress> progress(QWidget*, const QString& title, int total) override {
        // The total is stored as the text, so a run over 4 files is recorded with "4".
        shown.push_back({"progress", title, QString::number(total), {}, QMessageBox::NoButton});
        return std::make_unique<ScriptedProgress>(this);
    }

    // The message boxes only, without progress displays.
    QVector<Shown> boxes() const {
        QVector<Shown> out;
        for (const Shown& s : shown)
            if (s.kind != "progress")
                out << s;
        return out;
    }

    // "kind|title|text" per message box, so one QCOMPARE shows the first box that differs.
    QStringList box_lines() const {
        QStringList out;
        for (const Shown& s : boxes())
            out << s.kind + "|" + s.title + "|" + s.text;
        return out;
    }

private:
    QString next_name() {
        if (names.empty())
            return {};
        const QString n = names.front();
        names.pop_front();
        return n;
    }
};
