#pragma once

#include <QProxyStyle>

// Puts the check box of an item-view cell in the middle of the cell; the check-box column is
// narrow and a left-aligned box looks misplaced in it. Everything else is the base style's.
class CenteredCheckboxStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit CenteredCheckboxStyle(QStyle* base); // takes ownership of `base`
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
};
