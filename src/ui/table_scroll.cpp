/*
 * Wheel steps become horizontal bar movement here, and the return value tells the caller whether
 * to stop the event.
 */
#include "ui/table_scroll.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

bool _handle_table_horizontal_scroll(QTableWidget* table, QObject* watched, QEvent* event) {
    if (!table || watched != table->viewport() || event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const bool ctrl = wheel->modifiers() & Qt::ControlModifier;
    if (!ctrl && table->verticalScrollBar()->maximum() != 0)
        return false;
    QScrollBar* bar = table->horizontalScrollBar();
    // setValue keeps the result within the bar's range: at 50, a delta of 120 ends at a minimum of
    // 0.
    bar->setValue(bar->value() - wheel->angleDelta().y());
    return true;
}
