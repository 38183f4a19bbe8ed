#include "ui/cover_art_label.h"

CoverArtLabel::CoverArtLabel(QWidget* parent) : QLabel(parent) {
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CoverArtLabel::show_context_menu);
}

void CoverArtLabel::show_context_menu(const QPoint&) {}
