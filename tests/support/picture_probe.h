#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pictures as TagLib reads them straight from a file, past AudioFile, and a way to give a file
// the two pictures other taggers often leave: a back cover PNG first, the front cover JPEG
// second. A write that keeps pictures must leave exactly this list behind.
namespace picture_probe {

// Replaces the file's pictures with cover.png as the back cover, then cover.jpg as the front
// cover (in MP4, which has no picture types, the PNG item first). Stops the test run when the
// file cannot be written.
void give_two_pictures(const QString& path);

// One line per picture in file order: "{type} {kind} {size} {digest}", where type is the
// picture type number (3 front, 4 back; "-" in MP4), kind the MIME type (in MP4 "jpeg" or
// "png" from the item's data type) and digest a short hash of the bytes.
QStringList pictures_in(const QString& path);

// The line pictures_in gives for one picture.
QString describe(const QString& type, const QByteArray& kind, const QByteArray& data);

} // namespace picture_probe
