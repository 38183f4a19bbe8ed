#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

const QSize FIRST_SIZE(1200, 900);
const QPoint FIRST_PLACE(100, 100);

QRect available_of(const QWidget* widget) {
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Follows the dialog's own events; the window it centres over may go at any time.
class Centering : public QObject {
public:
    Centering(QWidget* dialog, const QWidget* over) : QObject(dialog), _over(over) {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = static_cast<QWidget*>(watched);
        // The window system echoes moves back with frame offsets of its own, so a move cannot
        // be told from the user's; a dialog that is to stay where the user put it keeps its
        // size once shown (as the progress display does).
        if (event->type() == QEvent::Show ||
            (event->type() == QEvent::Resize && dialog->isVisible()))
            place(dialog);
        return false;
    }

private:
    void place(QWidget* dialog) {
        if (_over)
            center_over(dialog, _over);
    }
    QPointer<const QWidget> _over;
};

} // namespace

QRect first_window_geometry(const QRect& available, const QMargins& frame) {
    const QRect wanted(FIRST_PLACE, FIRST_SIZE);
    if (available.isEmpty() || available.contains(wanted.marginsAdded(frame)))
        return wanted;
    const QSize room = available.marginsRemoved(frame).size();
    const QSize size(std::max(1, std::min(FIRST_SIZE.width(), room.width())),
                     std::max(1, std::min(FIRST_SIZE.height(), room.height())));
    const QPoint corner(available.left() + frame.left() + (room.width() - size.width()) / 2,
                        available.top() + frame.top() + (room.height() - size.height()) / 2);
    return QRect(corner, size);
}

QMargins expected_frame(const QWidget* window) {
    // A title bar of about two lines of text and thin borders; the real frame is known only
    // once the window system has drawn one.
    const int title = window ? window->fontMetrics().height() * 2 : 32;
    return QMargins(4, title, 4, 4);
}

void center_over(QWidget* dialog, const QWidget* over) {
    if (!dialog || !over)
        return;
    const QWidget* window = over->window();
    const QRect outer = window->frameGeometry();
    const QSize frame_extra = dialog->frameGeometry().size() - dialog->size();
    const QSize outer_size = dialog->size() + frame_extra;
    QPoint corner = outer.center() - QPoint(outer_size.width() / 2, outer_size.height() / 2);
    const QRect available = available_of(window);
    if (!available.isEmpty()) {
        corner.setX(std::max(available.left(),
                             std::min(corner.x(), available.right() + 1 - outer_size.width())));
        corner.setY(std::max(available.top(),
                             std::min(corner.y(), available.bottom() + 1 - outer_size.height())));
    }
    // move() places the frame's corner for a top-level widget.
    dialog->move(corner);
}

void keep_centered_over(QWidget* dialog, const QWidget* over) {
    if (dialog && over)
        new Centering(dialog, over);
}
