/*
 * Shows a cover as a thumbnail or a line of text, and takes a new one by drop, double-click or
 * Enter. Drops and the file chooser meet in take_cover_file, which picks between the current file
 * and the batch selection; the context menu leads to saving and removing. Whatever changes the
 * display also sets _too_large_shown, which tells the notice for an oversized cover from ordinary
 * text. The public actions and the drop handler check main_window themselves, while
 * take_cover_file relies on its callers for that.
 */
#include "ui/cover_art_label.h"

#include "model/file_replace.h"
#include "tools/cover_files.h"
#include "ui/corvanel.h"
#include "ui/prompts.h"
#include "ui/selection_rows.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

CoverArtLabel::CoverArtLabel(QWidget* parent) : QLabel(parent) {
    setAcceptDrops(true);
    // Reached by Tab and by a click, so Enter can add a cover without a mouse drag.
    setFocusPolicy(Qt::StrongFocus);
    // Under this policy Qt emits customContextMenuRequested for a menu request, so the connection
    // below is what brings the menu up.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CoverArtLabel::show_context_menu);
}

// Resets _too_large_shown along with the text, so a caller that shows the too-large notice has to
// set the flag after this call, not before.
void CoverArtLabel::show_text(const QString& text) {
    clear();
    setText(text);
    _too_large_shown = false;
}

// Works from the size the image declares, as there is no decoded picture to measure: 30000 by
// 20000 ends in "(30000 x 20000 pixels)".
QString CoverArtLabel::too_large_text(const QSize& declared) {
    return QString("Cover art too large\nto show\n(%1 x %2 pixels)")
        .arg(declared.width())
        .arg(declared.height());
}

// Bytes that are present can end three ways: as a picture, as the too-large notice, or as "No
// cover art" when they give no image, which looks the same as having no cover. The thumbnail is
// returned so the caller can tell these apart without decoding again.
CoverThumbnail CoverArtLabel::show_cover(const std::optional<QByteArray>& bytes) {
    if (!bytes) {
        show_text("No cover art");
        return CoverThumbnail{};
    }
    CoverThumbnail thumb = make_cover_thumbnail(*bytes);
    const QPixmap pixmap = QPixmap::fromImage(thumb.image);
    if (!pixmap.isNull()) {
        setPixmap(pixmap);
        _too_large_shown = false;
    } else if (thumb.too_large) {
        show_text(too_large_text(thumb.declared));
        _too_large_shown = true;
    } else {
        show_text("No cover art");
    }
    return thumb;
}

// The label's pixmap is null while it shows text, so this is false for the too-large notice as
// well.
bool CoverArtLabel::shows_picture() const {
    return !pixmap(Qt::ReturnByValue).isNull();
}

void CoverArtLabel::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasUrls() && accepts_cover_drop(mime->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CoverArtLabel::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    // A drop is only delivered after an accepted drag, but the rule is cheap to keep here too.
    if (!main_window || !mime || !accepts_cover_drop(mime->urls())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // first() needs a list that is not empty; the accepts_cover_drop test above has to come before
    // it.
    take_cover_file(mime->urls().first().toLocalFile());
}

// Both callers have checked main_window already. A current file takes precedence, so the selection
// is used only when none is set.
void CoverArtLabel::take_cover_file(const QString& path) {
    if (main_window->current_file)
        add_cover_art(path);
    else if (main_window->_batch_mode())
        add_cover_art_to_selection(path);
    else
        prompts().information(main_window, "No File Selected", "Please select a file first.");
}

void CoverArtLabel::choose_cover_art() {
    if (!main_window)
        return;
    // Asked before the dialog, as a drop with nothing selected would answer it.
    if (!main_window->current_file && !main_window->_batch_mode()) {
        prompts().information(main_window, "No File Selected", "Please select a file first.");
        return;
    }
    const QString path = prompts().open_file_name(main_window, "Add Cover Art", QString(),
                                                  "Images (*.png *.jpg *.jpeg)");
    if (path.isEmpty())
        return;
    // The rule a drop meets: one file whose name ends in .png, .jpg or .jpeg.
    if (!accepts_cover_drop({QUrl::fromLocalFile(path)})) {
        prompts().warning(main_window, "Add Cover Art", "Please choose a PNG or JPEG file.");
        return;
    }
    take_cover_file(path);
}

void CoverArtLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        choose_cover_art();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

void CoverArtLabel::keyPressEvent(QKeyEvent* event) {
    // Qt gives the main key as Key_Return and the keypad one as Key_Enter with KeypadModifier set.
    // Masking that modifier out lets both through, while Ctrl+Return or Shift+Enter goes on to
    // QLabel.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        choose_cover_art();
        return;
    }
    QLabel::keyPressEvent(event);
}

// The base class paints first, so the focus frame lands on top of the picture or text and is not
// covered by it.
void CoverArtLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// Returns null when there is no cover to act on, and show_context_menu then opens nothing. For a
// current file the answer comes from its own cover data, decoded afresh; in batch mode it comes
// from what the view shows.
std::unique_ptr<QMenu> CoverArtLabel::context_menu() {
    if (!main_window)
        return nullptr;
    bool has_cover = false;
    if (main_window->current_file) {
        // A cover too large to decode can still be saved or removed.
        const std::optional<QByteArray> bytes = main_window->current_file->get_cover_art_data();
        if (bytes) {
            const CoverThumbnail thumb = make_cover_thumbnail(*bytes);
            has_cover = !thumb.image.isNull() || thumb.too_large;
        }
    } else if (main_window->_batch_mode()) {
        has_cover = shows_cover();
    }
    if (!has_cover)
        return nullptr;
    // The menu has both a parent and a unique_ptr. The pointer deletes it first, which also takes
    // it off the label's list of children, so the label does not delete it a second time.
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction("Save Cover Art...", this, &CoverArtLabel::save_cover_art);
    menu->addSeparator();
    menu->addAction("Remove Cover Art", this, &CoverArtLabel::remove_cover_art);
    return menu;
}

void CoverArtLabel::show_context_menu(const QPoint& pos) {
    // The position comes in the label's own coordinates, while exec expects screen ones. exec
    // returns only when the menu has closed, so the pointer keeps the menu alive for as long as it
    // is on screen.
    if (std::unique_ptr<QMenu> menu = context_menu())
        menu->exec(mapToGlobal(pos));
}

void CoverArtLabel::save_cover_art() {
    if (!main_window)
        return;
    Corvanel& window = *main_window;
    std::optional<QByteArray> bytes;
    std::optional<QString> audio_name;
    if (window.current_file) {
        bytes = window.current_file->get_cover_art_data();
        audio_name = window.current_file->filename;
    } else if (window._batch_mode()) {
        // In batch mode the first row in selection order supplies the cover, however many are
        // selected. audio_name stays empty here, so the suggested name is made without an audio
        // file's name.
        const std::vector<int> rows = rows_in_selection_order(window.file_table);
        if (!rows.empty() && size_t(rows.front()) < window.audio_files.size())
            bytes = window.audio_files[size_t(rows.front())]->get_cover_art_data();
    }
    if (!bytes) {
        prompts().information(&window, "No Cover Art", "No cover art found.");
        return;
    }
    const QString path = prompts().save_file_name(&window, "Save Cover Art",
                                                  cover_default_save_name(audio_name, *bytes),
                                                  "Images (*.png *.jpg *.jpeg);;All Files (*.*)");
    // An empty path means no name was chosen, so the method ends without a message.
    if (path.isEmpty())
        return;
    // Through a new file: a full disk must not leave an image of that name emptied.
    if (const QString why = replace_file_contents(path, *bytes); !why.isEmpty()) {
        prompts().critical(&window, "Error", QString("Failed to save cover art: %1").arg(why));
        return;
    }
    window.statusBar()->showMessage(
        QString("Cover art saved to %1").arg(QFileInfo(path).fileName()));
}
