#pragma once

#include "ui/prompts.h"

#include <cstdio>

// Says Yes to every question, prints every warning and error on standard error and answers
// no file dialog, so the timed commands run without a person at the keyboard.
class YesPrompts : public Prompts {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString& title, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    void critical(QWidget* p, const QString& title, const QString& text) override {
        warning(p, title, text);
    }
    QMessageBox::StandardButton question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override {
        return QMessageBox::Yes;
    }
    QStringList open_file_names(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString open_file_name(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString save_file_name(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString existing_directory(QWidget*, const QString&, const QString&) override { return {}; }
    std::unique_ptr<Progress> progress(QWidget*, const QString&, int) override { return nullptr; }
};
