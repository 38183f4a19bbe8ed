#pragma once

#include <QString>

// Text helpers shared by the page parsers. They scan by hand in one pass, so a hostile page
// (megabytes of text, unclosed tags) costs linear time.
namespace web {

// Decodes HTML character references as an HTML5 parser does in text: named references
// (the legacy ones also without ";"), decimal and hexadecimal ones with the replacement rules
// for 0, surrogates, values above U+10FFFF and the windows-1252 range 0x80-0x9F.
QString decode_html(const QString& text);

// Deletes (or replaces by `replacement`) every run from "<" to the nearest following ">"
// that has at least one character between them.
QString remove_tags(const QString& html, const QString& replacement = QString());

// Replaces every line-break tag ("<br", optional white space, optional "/", ">",
// case-insensitive) by `replacement`.
QString replace_line_break_tags(const QString& html, const QString& replacement);

// The plain text of a page that is not a Wikipedia article: scripts and styles removed,
// line-break tags turned into line feeds, other tags into spaces, references decoded.
QString reduce_page_to_text(const QString& source);

// Removes every reference mark: optional white space, "[", digits, "]", optional white space.
// With `note_marks` the mark may also read "[注 1]": "[", optionally "注", optional white
// space, digits, "]".
QString remove_reference_marks(const QString& text, bool note_marks = false);

// Every run of white space becomes one space.
QString collapse_white_space(const QString& text);

} // namespace web
