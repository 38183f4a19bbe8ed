#pragma once

#include "model/cover_image.h"

#include <QLabel>

#include <memory>
#include <optional>

class Corvanel;
class QMenu;

// The cover view of the tag editor. It knows the main window so that dropping an image and
// its context menu can act on the file being edited, or on all selected files in batch mode.
class CoverArtLabel : public QLabel {
    Q_OBJECT
public:
    explicit CoverArtLabel(QWidget* parent = nullptr);
    void set_main_window(Corvanel* window) { main_window = window; }

    Corvanel* main_window = nullptr; // not owned

    // Showing a text removes the picture; the picture is shown with setPixmap.
    void show_text(const QString& text);
    bool shows_picture() const;

    // Shows the cover of `bytes`: its thumbnail, the too-large notice for a picture that is
    // never decoded, or "No cover art" (also for no bytes). Returns what the bytes gave.
    CoverThumbnail show_cover(const std::optional<QByteArray>& bytes);
    // A picture or the too-large notice: a cover the menu can save or remove.
    bool shows_cover() const { return shows_picture() || _too_large_shown; }
    // The notice shown instead of a picture declared with more than MAX_COVER_PIXELS.
    static QString too_large_text(const QSize& declared);

    // The menu the view offers now, or none when there is no cover to act on.
    std::unique_ptr<QMenu> context_menu();

public Q_SLOTS:
    void show_context_menu(const QPoint& pos);
    void save_cover_art();
    void remove_cover_art();
    // "Add Cover Art..." (also a double-click on the view, or Enter while it has the focus):
    // one PNG or JPEG file chosen in a file dialog, taken exactly as a drop of that file.
    void choose_cover_art();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The view takes the focus from Tab; a focus frame says where it is.
    void paintEvent(QPaintEvent* event) override;

private:
    bool _too_large_shown = false;

    // What a drop of `image_path` does: the cover of the file being edited, or of every
    // selected file in batch mode, or a note that no file is selected.
    void take_cover_file(const QString& image_path);
    void add_cover_art(const QString& image_path);
    void add_cover_art_to_selection(const QString& image_path);
    void remove_cover_art_from_selection();
};
