#pragma once

#include <QString>
#include <QStringList>

// Artist clues in the text of a Wikipedia album article.
namespace web {

// The artist named by the first five lead paragraphs (their plain text, in page order), by
// the Japanese sentence rules or the English possessive and "album by" rules; empty when
// none names one.
QString artist_from_lead(const QStringList& paragraph_texts);

// The artist of an infobox header row ("Studio album by the Band" or "Xの...アルバム"). Sets
// *found when the row has such a header (the artist may still be empty).
QString artist_from_header_row(const QString& row_text, bool* found);

// Keeps the text after the last role word ("band", "singer-songwriter" ...) of an English
// description; the whole text when there is none.
QString cut_after_role_word(const QString& text);

// "the Band" -> "The Band": a lower-case "the" and white space at the start become "The ".
QString capitalise_leading_the(const QString& name);

} // namespace web
