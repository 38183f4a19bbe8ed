#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The encodings a mis-decoded tag value is tried in, and the byte view of such a value.

// Names as the tool shows and takes them, in the order a tie between them is settled.
const QStringList& legacy_encoding_names();

// The name of `given` as legacy_encoding_names() spells it, matched without letter case and
// through the usual aliases ("cp932", "sjis", "cp1251", "euc-kr"...); "" when it is none of
// them.
QString canonical_encoding_name(const QString& given);

// The bytes the characters of `value` were decoded from when a program read them as Latin-1
// or as Windows-1252: U+0000-U+00FF stand for themselves, and the glyphs Windows-1252 puts at
// 0x80-0x9F ("ƒ", "‹", "€"...) for their byte. False when a character cannot be such a byte:
// the value was never read that way.
bool as_legacy_bytes(const QString& value, QByteArray* bytes);

// `bytes` decoded in the named encoding, only when every byte belongs to a character: an
// invalid or cut sequence, a control character, a private-use or unassigned code point, or
// text that does not encode back to the same bytes makes it false.
bool decode_strictly(const QString& encoding, const QByteArray& bytes, QString* text);
// The same with the encoding given by its place in legacy_encoding_names(), for callers that
// try every encoding on many values.
bool decode_strictly(int encoding, const QByteArray& bytes, QString* text);
