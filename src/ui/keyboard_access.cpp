#include "ui/keyboard_access.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The widgets of `layout` in the order it shows them, each followed by those inside it.
void walk(QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            out.push_back(widget);
            if (widget->layout())
                walk(widget->layout(), out);
        } else if (QLayout* inner = item->layout()) {
            walk(inner, out);
        }
    }
}

std::vector<QWidget*> in_layout_order(QWidget* root) {
    std::vector<QWidget*> out;
    if (root->layout())
        walk(root->layout(), out);
    return out;
}

// Where the access key goes: the first letter of a word not taken yet, else any letter not
// taken yet; -1 when every letter is taken.
int key_position(const QString& text, const QSet<QChar>& taken) {
    for (int i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber()) &&
            !taken.contains(text[i].toLower()))
            return i;
    for (int i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber() && !taken.contains(text[i].toLower()))
            return i;
    return -1;
}

int letter_count(const QString& text) {
    QSet<QChar> letters;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            letters.insert(c.toLower());
    return letters.size();
}

} // namespace

QChar access_key(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1].toLower();
        ++i; // a doubled ampersand shows one
    }
    return QChar();
}

QString shown_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // "&x" shows x, "&&" shows one ampersand.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

void give_access_keys(QWidget* root, std::initializer_list<QAbstractButton*> first) {
    std::vector<QAbstractButton*> buttons(first);
    std::vector<QAbstractButton*> others;
    for (QWidget* widget : in_layout_order(root))
        if (auto* button = qobject_cast<QPushButton*>(widget))
            if (std::find(buttons.begin(), buttons.end(), button) == buttons.end())
                others.push_back(button);
    // A short text has few letters to choose from: it chooses before the long ones.
    std::stable_sort(others.begin(), others.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return letter_count(a->text()) < letter_count(b->text());
    });
    buttons.insert(buttons.end(), others.begin(), others.end());
    QSet<QChar> taken;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (const QChar key = access_key(button->text()); !key.isNull())
            taken.insert(key);
    for (QLabel* label : root->findChildren<QLabel*>())
        if (const QChar key = access_key(label->text()); !key.isNull())
            taken.insert(key);
    for (QAbstractButton* button : buttons) {
        if (!button || !access_key(button->text()).isNull())
            continue;
        QString text = button->text();
        const int at = key_position(text, taken);
        // A text with a doubled ampersand is left alone rather than parsed twice.
        if (at < 0 || text.contains('&'))
            continue;
        taken.insert(text[at].toLower());
        text.insert(at, '&');
        button->setText(text);
    }
}

void tab_order_from_layout(QWidget* root) {
    QWidget* previous = nullptr;
    for (QWidget* widget : in_layout_order(root)) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
