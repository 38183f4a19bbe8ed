#pragma once

// What the cover view tests share: drags and drops as a real drag delivers them, and a look at
// the view's picture and menu.
#include "window_fixture.h"

#include "ui/cover_art_label.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

namespace cover_test {

inline std::optional<QByteArray> cover_on_disk(const QString& path) {
    return AudioFile(path).get_cover_art_data();
}

inline bool drag_accepted(CoverArtLabel* label, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &enter);
    return enter.isAccepted();
}

// As a real drag ends: the drop goes to the widget that took the drag when it entered.
inline void drop(CoverArtLabel* label, const QString& image_path) {
    QVERIFY(drag_accepted(label, {QUrl::fromLocalFile(image_path)}));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(image_path)});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &event);
}

inline bool shows_picture(const Corvanel& w) {
    return w.cover_label->shows_picture();
}

inline QStringList menu_texts(CoverArtLabel* label) {
    QStringList texts;
    if (std::unique_ptr<QMenu> menu = label->context_menu())
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? "---" : a->text());
    return texts;
}

inline void trigger(CoverArtLabel* label, const QString& text) {
    std::unique_ptr<QMenu> menu = label->context_menu();
    QVERIFY(menu);
    for (QAction* a : menu->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    QFAIL(qPrintable("no menu entry " + text));
}

inline void make_read_only(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

inline const QStringList kFullMenu = {"Save Cover Art...", "---", "Remove Cover Art"};

} // namespace cover_test
