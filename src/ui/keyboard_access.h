#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

// Keyboard reach of a window or dialog.

// Gives every push button inside `root` that has no access key one (Alt+letter): an ampersand
// before a letter of its text, which Qt draws as an underline (or not at all, where the
// platform shows none) and never as a character, so the text the user reads stays the same.
// `first` are served first, so the buttons every dialog has keep the same key in each; the
// others follow, those with fewer letters to choose from first. A letter that begins a word
// is preferred, and no letter is given twice within `root`.
void give_access_keys(QWidget* root, std::initializer_list<QAbstractButton*> first = {});

// The text as the user reads it: a single ampersand marks the access key and is not shown,
// a doubled one shows one ampersand.
QString shown_text(const QString& text);

// The letter Alt presses for `text`, in lower case; a null QChar when it has none.
QChar access_key(const QString& text);

// Sets the Tab order of the widgets inside `root` to the order of its layouts, top to bottom
// and left to right, so Tab never jumps back and forth across a dialog whose widgets were
// made in another order than they are shown.
void tab_order_from_layout(QWidget* root);
