#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// What a load keeps of a file, read by the format's own code. Private to the model.
struct LoadedState {
    std::vector<std::pair<QString, QString>> values; // key -> first value, present tags only
    // Values whose stored form says more than the shown one (an M4A track "1/4" shows "1").
    std::vector<std::pair<QString, QString>> raw_values;
    QString comment_fallback;
    qint64 cover_size = -1; // -1: no cover
    QByteArray cover_fingerprint;
    int sample_rate = 0;
    int bits_per_sample = 0;
    int length_seconds = 0;
    QString codec;
};
