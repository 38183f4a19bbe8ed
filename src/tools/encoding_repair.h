#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Repair of tag text that was written in a legacy code page (or as UTF-8) into frames that
// declare Latin-1, and read back as Latin-1 or Windows-1252: "ƒnƒ‹ƒEƒBƒ“", "Ã©tÃ©".

// One file's values in the order of the tool's tags, and the key of the album it belongs to:
// files with the same non-empty key are judged together, since one album was almost always
// tagged by one program in one encoding. An empty key stands for the file alone.
struct EncodingRepairInput {
    QString album_key;
    QStringList values;
};

struct EncodingRepairResult {
    QString encoding;   // what the file's changed values were read in; "" when none changed
    QStringList values; // the values after repair, in the order given
};

// The key files are grouped by: the folder and the album tag as they stand.
QString album_key(const QString& folder, const QString& album);

// The readings of one value: every listed encoding its bytes decode in, with that text.
struct EncodingCandidate {
    QString encoding;
    QString text;
    double cost = 0;
};
// Empty when the value is pure ASCII or cannot be bytes read as Latin-1 / Windows-1252.
std::vector<EncodingCandidate> encoding_candidates(const QString& value);

// Repairs every file. A value changes only when a reading of its bytes reads plainly better
// than the value does: text that is valid in its script, pure ASCII, and genuine Western text
// ("Größe", "Þú", "½ Zeit") stay as they are. Without `forced`, each album takes the encoding
// that reads best over all its values, and a value falls back to its own best reading only
// when that is far better; with `forced` (a name of legacy_encoding_names()), that encoding
// is used wherever it reads better than the value.
std::vector<EncodingRepairResult> repair_encodings(const std::vector<EncodingRepairInput>& files,
                                                   const QString& forced = QString());

// One value alone, as a file of its own would be repaired.
QString repair_encoding(const QString& value, const QString& forced = QString());
