#pragma once

#include <QString>

// The three conversions of the case tool; the numbers are the ids of its radio buttons.
enum class CaseMode { Title = 0, Upper = 1, Lower = 2 };

// Upper and lower case use the full Unicode mappings (the sharp s becomes "SS", a capital
// sigma at the end of a word becomes the final form). Title case works on ASCII words only:
// a run of the letters A-Z/a-z, optionally one straight apostrophe and a further run of such
// letters; its first letter goes to upper case and the rest to lower case. Everything outside
// such words (digits, accented or non-Latin letters, other apostrophes) stays as it is and
// ends a word.
QString convert_case(const QString& text, CaseMode mode);

QString title_case(const QString& text);

// Which tags the case tool offers, by UI tag name: all but the disc and track numbers and the
// date. Title, Album, AlbumArtist and Artist are ticked when it starts.
bool case_tool_offers(const QString& ui_name);
bool case_tool_ticks_at_start(const QString& ui_name);
