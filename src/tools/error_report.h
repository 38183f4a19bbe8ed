#pragma once

#include <QString>
#include <QStringList>

// How many failure lines a warning box lists before it stops.
constexpr int SHOWN_ERROR_LINES = 5;

// `header` followed by the first SHOWN_ERROR_LINES of `errors`, one a line. With
// `count_the_rest`, a further line "... and {n} more errors" says how many were left out.
QString error_report(const QString& header, const QStringList& errors, bool count_the_rest);
