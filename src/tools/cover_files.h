#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A drag is taken by the cover view only when it carries exactly one URL whose local file path
// ends in .png, .jpg or .jpeg, in any letter case.
bool accepts_cover_drop(const QList<QUrl>& urls);

// "jpg" for JPEG bytes, "png" for PNG bytes and for anything else.
QString cover_default_extension(const QByteArray& bytes);

// The name the save dialog offers for a cover: "{base}_cover.{extension}", the base being the
// audio file's name without its last extension, or "cover" when several files are edited
// (`audio_file_name` none).
QString cover_default_save_name(const std::optional<QString>& audio_file_name,
                                const QByteArray& bytes);
