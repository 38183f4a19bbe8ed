#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Orders file names the way people count: "track 2" before "track 10".
//
// The key is built from the last path component, lower-cased, split into runs of decimal
// digits (any Unicode Nd character) and the text between them. It always starts and ends
// with a text part, so keys of different shapes still compare part by part.
struct NaturalSortKey {
    struct Part {
        bool is_number = false;
        QString text; // text part: as is; number part: its value as ASCII digits, no leading 0s
    };
    std::vector<Part> parts;
};

NaturalSortKey natural_sort_key(const QString& path);

// <0, 0, >0. Text parts compare by code point, number parts by value; a key that runs out
// first comes first.
int compare_natural(const NaturalSortKey& a, const NaturalSortKey& b);

// Stable: paths with equal keys keep the order they came in.
void natural_sort(QStringList& paths);
