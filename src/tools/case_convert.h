#pragma once

#include "tools/text_changes.h"

#include <QString>

#include <functional>
#include <vector>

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

// Text still in the wrong encoding ("ƒnƒ‹ƒEƒBƒ“" for Shift_JIS read as Latin-1) is left alone:
// its ASCII letters are bytes of other characters, and changing their case would turn it into
// other text that the encoding repair can no longer read back ("クロウィン" for "ハロウィン").
// A value is taken as mis-decoded where the encoding repair, judging it alone, would change it.
bool looks_mis_decoded(const QString& value);
// The reason the case tool's preview and corvanel-cli give for such a value.
QString mis_decoded_skip_text();

// The case tool's changes, as collect_text_changes finds them, with every value that
// looks_mis_decoded marked as skipped.
std::vector<TextChange>
collect_case_changes(int file_count, int tag_count,
                     const std::function<QString(int file, int tag)>& value_of, CaseMode mode);
