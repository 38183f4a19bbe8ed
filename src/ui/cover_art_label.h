#pragma once

#include <QLabel>

class Corvanel;

// The cover view of the tag editor. It knows the main window so that dropping an image and
// its context menu can act on the file being edited.
class CoverArtLabel : public QLabel {
    Q_OBJECT
public:
    explicit CoverArtLabel(QWidget* parent = nullptr);
    void set_main_window(Corvanel* window) { main_window = window; }

    Corvanel* main_window = nullptr; // not owned

public Q_SLOTS:
    void show_context_menu(const QPoint& pos);
};
