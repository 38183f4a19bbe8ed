/*
 * Answers tooltip events on a table header with the text of the section under the pointer, but
 * only when that text is cut. A filter on the header's viewport finds the section and asks one
 * measuring function; nothing is cached, so each event sees the current width, text and sort mark.
 */
#include "ui/header_tips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace {

class HeaderTips : public QObject {
public:
    // The header owns the filter, so both go together and _header needs no check.
    explicit HeaderTips(QHeaderView* header) : QObject(header), _header(header) {
        header->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const int logical = _header->logicalIndexAt(help->pos());
        const QString text = cut_header_text(_header, logical);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, _header->viewport());
        // Consumed even without a text, so the header's own tooltip handling does not run.
        return true;
    }

private:
    QHeaderView* _header;
};

} // namespace

QString cut_header_text(const QHeaderView* header, int logical) {
    if (logical < 0 || !header->model() || header->isSectionHidden(logical))
        return QString();
    const QString text =
        header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty())
        return QString();
    // The headers may be drawn bold by a style sheet the font does not know of; measured
    // bold, a text is never taken for whole when it is cut.
    QFont font = header->font();
    font.setBold(true);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int needed = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
        needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    // A text 60 wide with margins of 4 needs 68: a section of 68 gives an empty string, one of 67
    // the text.
    return header->sectionSize(logical) < needed ? text : QString();
}

void show_cut_headers_in_tooltips(QHeaderView* header) {
    new HeaderTips(header);
}
