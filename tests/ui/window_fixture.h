#pragma once

#include "scripted_prompts.h"
#include "ui/corvanel.h"

#include "fixtures.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// A real main window on a temporary folder: its settings file lives there too, and every
// prompt is answered by the script.
struct WindowFixture {
    fixtures::Workspace ws;
    ScriptedPrompts prompts;
    std::unique_ptr<Corvanel> window;

    explicit WindowFixture(bool build = true) {
        if (build)
            make_window();
    }
    QString settings_path() const { return ws.file("corvanel_settings.json"); }
    Corvanel& make_window() {
        window = std::make_unique<Corvanel>(nullptr, settings_path());
        window->load_progress_delay_ms = 1 << 30; // tests that want them lower them
        window->write_progress_delay_ms = 1 << 30;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the test window was not exposed");
        return *window;
    }
    Corvanel& w() { return *window; }
    QTableWidget* table() { return window->file_table; }

    // Copies fixtures under the given names and loads them in one call.
    QStringList load(const QList<QPair<QString, QString>>& copies) {
        QStringList paths;
        for (const auto& c : copies)
            paths << ws.copy(c.first, c.second);
        window->load_files(paths);
        return paths;
    }
    QString status() { return window->statusBar()->currentMessage(); }
    QString cell(int row, int column) {
        const QTableWidgetItem* item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    int column_of(const QString& label) {
        for (int c = 0; c < table()->columnCount(); ++c)
            if (table()->horizontalHeaderItem(c) &&
                table()->horizontalHeaderItem(c)->text() == label)
                return c;
        return -1;
    }
    QStringList names_in_table() {
        QStringList names;
        for (int r = 0; r < table()->rowCount(); ++r)
            names << cell(r, 1);
        return names;
    }
    QStringList names_in_list() {
        QStringList names;
        for (const auto& f : window->audio_files)
            names << f->filename;
        return names;
    }
    QLineEdit* field(const QString& name) { return window->tag_inputs.value(name); }
    // A plain click on a row's name cell, as the user selects one file.
    void click_row(int row) {
        const QRect rect = table()->visualItemRect(table()->item(row, 1));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    void click_checkbox(int row) {
        QTableWidgetItem* box = table()->item(row, 0);
        box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    std::vector<int> checked_rows() {
        std::vector<int> rows;
        for (int r = 0; r < table()->rowCount(); ++r)
            if (table()->item(r, 0)->checkState() == Qt::Checked)
                rows.push_back(r);
        return rows;
    }
};

inline QList<QPair<QString, QString>> copies(std::initializer_list<QPair<QString, QString>> l) {
    return QList<QPair<QString, QString>>(l);
}

// A tag as a fresh read of the file shows it.
inline QString on_disk(const QString& path, const QString& key) {
    return AudioFile(path).get_tag(key);
}

// Writes tags straight through the model, to set up a file before the window sees it.
inline void write_tags(const QString& path, const QMap<QString, QString>& tags) {
    AudioFile file(path);
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        file.set_tag(it.key(), it.value());
    file.save(3);
}
