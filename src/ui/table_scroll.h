#pragma once

class QEvent;
class QObject;
class QTableWidget;

// Turns the wheel into horizontal scrolling where vertical scrolling has nothing to do (all
// rows fit) or while Ctrl is held. True when it consumed `event`; only wheel events on the
// table's viewport are considered.
bool _handle_table_horizontal_scroll(QTableWidget* table, QObject* watched, QEvent* event);
