#pragma once

#include "model/audio_file.h"

#include "fixtures.h"
#include "table_text.h"

#include <QApplication>
#include <QMap>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

// Files for a tool dialog: fixture copies under the given names, with these tags written.
struct ToolFiles {
    fixtures::Workspace ws;
    std::vector<std::shared_ptr<AudioFile>> files;

    std::shared_ptr<AudioFile> add(const QString& fixture, const QString& name,
                                   const QMap<QString, QString>& tags = {}) {
        const QString path = ws.copy(fixture, name);
        if (!tags.isEmpty()) {
            AudioFile writer(path);
            for (auto it = tags.cbegin(); it != tags.cend(); ++it)
                writer.set_tag(it.key(), it.value());
            writer.save(3);
        }
        files.push_back(std::make_shared<AudioFile>(path));
        return files.back();
    }
};

inline QString cell_text(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Runs `step` on the modal dialog of type D once it is open; `step` accepts or rejects it.
// Fails the test when no such dialog appeared.
template <typename D> void when_dialog_opens(const std::function<void(D&)>& step, bool* seen) {
    *seen = false;
    QTimer::singleShot(0, [step, seen] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *seen = true;
        step(*dialog);
    });
}
