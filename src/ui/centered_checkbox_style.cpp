/*
 * Lets the base style work out each rectangle, then shifts only an item view's check indicator.
 */
#include "ui/centered_checkbox_style.h"

#include <QStyleOption>

CenteredCheckboxStyle::CenteredCheckboxStyle(QStyle* base) : QProxyStyle(base) {}

QRect CenteredCheckboxStyle::subElementRect(SubElement element, const QStyleOption* option,
                                            const QWidget* widget) const {
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    // Moving the centre keeps the base style's size; with a null option its position stands too.
    if (element == SE_ItemViewItemCheckIndicator && option)
        rect.moveCenter(option->rect.center());
    return rect;
}
