#include "ui/corvanel.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>

void Corvanel::_update_cover_info(const std::optional<QByteArray>& data) {
    if (!data) {
        cover_info_label->clear();
        return;
    }
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        cover_info_label->clear();
        return;
    }
    QString format = QString::fromLatin1(reader.format()).toUpper();
    const QSize size = reader.size();
    if (!size.isValid()) {
        cover_info_label->clear();
        return;
    }
    if (format.isEmpty())
        format = "UNKNOWN";
    cover_info_label->setText(
        QString("%1  %2 x %3").arg(format).arg(size.width()).arg(size.height()));
}

// The shared cover of several selected files comes with the batch work.
void Corvanel::load_batch_cover_art(const std::vector<int>&) {}
