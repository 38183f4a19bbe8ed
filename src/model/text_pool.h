#pragma once

#include <QSet>
#include <QString>

// Equal texts held once. The files of one album repeat most of their tags (album, artists,
// genre, date), and each copy of a short text costs a heap block of its own.
class TextPool {
public:
    // Makes `text` share the data of an equal text seen before, or remembers it.
    void share(QString& text) {
        if (text.isEmpty())
            return;
        const auto it = texts.constFind(text);
        if (it != texts.constEnd())
            text = *it;
        else
            texts.insert(text);
    }

private:
    QSet<QString> texts;
};
